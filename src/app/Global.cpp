#include "src/app/Global.h"
