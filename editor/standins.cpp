#include "editor/standins.h"
