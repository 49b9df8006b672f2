// COM object services.
#pragma once
#include "combaseapi.h"
