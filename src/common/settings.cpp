#include "common/settings.h"

char prog_name[8]{};
int16_t sound_switch = 0;
int16_t max_x = 0, max_y = 0;
