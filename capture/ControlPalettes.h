#pragma once
// Making the palettes of a control tree current on a palette screen before the tree is captured,
// so that what it paints into an 8-bit capture uses the colours it shows on screen.
namespace vcl {
class TControl;
}

namespace capture {

// Realises the control's own palette, then, depth-first from the last child, those of its
// visible children. Only the first palette met can be realised in the foreground (when
// background is false); every later one goes to the background. Nothing happens on screens
// that are not paletted. Returns whether any palette was realised.
bool RealizeControlPalettes(vcl::TControl* control, bool background);

}  // namespace capture
