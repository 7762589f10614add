#include "tools/mkdemo/demo_world.h"
