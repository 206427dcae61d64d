#include "console/console.h"

BOOL ConsoleControlHandler(DWORD ctrlType) {
    return ctrlType == CTRL_CLOSE_EVENT ? TRUE : FALSE;
}
