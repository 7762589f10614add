#include "control/installer_main.h"
#include "host/start.h"

int main(int argc, char** argv) {
    if (int refused = host_start()) return refused;
    const int status = host_exit_status(installer_main(argc, argv) & 0xFF);
    host_stop();
    return status;
}
