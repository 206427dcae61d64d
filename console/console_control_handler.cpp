#include "console/console.h"

BOOL WINAPI ConsoleControlHandler(DWORD ctrlType) {
    return ctrlType == CTRL_CLOSE_EVENT ? TRUE : FALSE;
}
