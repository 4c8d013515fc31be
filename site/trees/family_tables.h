#pragma once

// Moved to the family library; tools/reshape-family.sh points the includes there.
#include "family/family_tables.h"
