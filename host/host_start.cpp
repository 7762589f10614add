#include "host/host.h"

int host_start() { return 0; }
void host_stop() {}
