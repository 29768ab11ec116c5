/*
 * Packs this program's version, build number and source stamp into the record that replay decoding
 * compares a file's build with.
 */
#include "replay/ReplayBuild.h"

#include "core/Version.h"

ReplayBuild GetThisBuild()
{
    ReplayBuild build;
    build.m_Major = static_cast<uint8_t>(kVersionMajor);
    build.m_Minor = static_cast<uint8_t>(kVersionMinor);
    build.m_Patch = static_cast<uint8_t>(kVersionPatch);
    build.m_BuildNumber = static_cast<uint32_t>(GetBuildNumber());
    build.m_SourceStamp = GetSourceStamp();
    return build;
}
