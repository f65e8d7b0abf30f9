#pragma once
#include "engine/serial/object_template.h"
