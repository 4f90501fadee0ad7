#include "LookupTestSupport.h"
