#pragma once

// Everything a product needs to draw in the house style.
#include "BxArt.h"
#include "BxColours.h"
#include "BxFinish.h"
#include "BxFonts.h"
