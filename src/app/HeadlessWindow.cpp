/*
 * Backs the frame loop with a window whose creation succeeds at once.
 */
#include "app/HeadlessWindow.h"

bool CHeadlessWindow::Create(const CWideString&, bool, int, char**) { return true; }

void CHeadlessWindow::PumpEvents() {}
