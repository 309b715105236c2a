/*
 * Fits a picture's proportions to the client by filling one side, switching to the other if that
 * overflows, then centring the result.
 */
#include "platform/vcl/graphics/FitRect.h"

namespace vcl {

namespace {

static_assert(sizeof(long double) > sizeof(double), "the fit rule needs extended precision");

// Truncation toward zero of a product or quotient formed with a 64-bit mantissa.
int TruncDiv(int value, double a) { return int(static_cast<long double>(value) / static_cast<long double>(a)); }
int TruncMul(int value, double a) { return int(static_cast<long double>(value) * static_cast<long double>(a)); }

}  // namespace

base::RECT FitPictureRect(int W, int H, int w, int h) {
    int dw = W;
    int dh = H;
    if (w > 0 && h > 0) {
        // The ratio is rounded to double first: 4/3 lands just below its true value, so 1080 * a
        // truncates to 1439.
        const double a = double(w) / double(h);
        if (w > h) {
            dw = W;
            dh = TruncDiv(W, a);
            if (dh > H) {
                dh = H;
                dw = TruncMul(H, a);
            }
        } else {
            dh = H;
            dw = TruncMul(H, a);
            if (dw > W) {
                dw = W;
                dh = TruncDiv(W, a);
            }
        }
    }
    // An odd remainder puts the extra pixel right or below: 1920 - 1439 = 481 gives left 240 and
    // 241 on the right.
    const int left = (W - dw) / 2;
    const int top = (H - dh) / 2;
    return {left, top, left + dw, top + dh};
}

}  // namespace vcl
