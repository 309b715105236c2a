#pragma once
// Where a picture of w x h pixels is drawn on a W x H client: proportions kept, the fit
// touching two opposite edges, centred. The divisions are formed in x87 extended precision
// (long double on x86-64 GCC) and truncated, which is what makes e.g. 4000x3000 on 1920x1080
// 1439 pixels wide rather than the 1440 plain double arithmetic gives.
#include "platform/base/Geometry.h"

namespace vcl {

// A zero (or negative) picture size fills the whole client.
base::RECT FitPictureRect(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight);

}  // namespace vcl
