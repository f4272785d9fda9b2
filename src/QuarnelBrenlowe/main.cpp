/*
 * Passes the arguments on and returns the result as exit status.
 */
#include "QuarnelBrenlowe/Shell/ProcessEntry.h"

int main(int argc, char** argv)
{
    return QuarnelBrenlowe::runProcess(argc, argv);
}
