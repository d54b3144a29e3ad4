#include "foreign_plugin.h"
