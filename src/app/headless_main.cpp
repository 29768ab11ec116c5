/*
 * Runs the program through RunHeadless and returns its result as exit status.
 */
#include "app/HeadlessRunner.h"

int main(int argc, char** argv) { return RunHeadless(argc, argv); }
