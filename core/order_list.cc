#include "core/order_list.h"
