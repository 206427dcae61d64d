#include "app/run_host.h"

int main(int, char**) {
    return RunHost();
}
