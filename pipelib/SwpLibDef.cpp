#include "vek/Version.h"
