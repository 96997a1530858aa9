#pragma once

#include "hxsafeurl.h"
