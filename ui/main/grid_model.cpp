#include "ui/main/grid_model.h"
