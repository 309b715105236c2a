/*
 * The makers start from a default InputEvent and set only the fields their kind uses, so the
 * others keep their defaults. Events made with the same arguments therefore compare equal field by
 * field.
 */
#pragma once
// Short ways to make input events, for tests that inject input and for the hosts that translate it.
#include "platform/host/Host.h"

namespace host {

struct Modifiers {
    bool shift = false, control = false, alt = false;
};

inline InputEvent KeyDownEvent(int virtualKey, Modifiers m = {}) {
    InputEvent e;
    e.kind = InputEvent::Kind::KeyDown;
    e.virtualKey = virtualKey;
    e.shift = m.shift, e.control = m.control, e.alt = m.alt;
    return e;
}

// Built on KeyDownEvent, so a press and its release differ only in kind.
inline InputEvent KeyUpEvent(int virtualKey, Modifiers m = {}) {
    InputEvent e = KeyDownEvent(virtualKey, m);
    e.kind = InputEvent::Kind::KeyUp;
    return e;
}

inline InputEvent MouseEvent(InputEvent::Kind kind, int x, int y, int button = 1, Modifiers m = {}) {
    InputEvent e;
    e.kind = kind;
    e.button = button;
    e.position = {x, y};
    e.shift = m.shift, e.control = m.control, e.alt = m.alt;
    return e;
}

inline InputEvent QuitEvent() {
    InputEvent e;
    e.kind = InputEvent::Kind::Quit;
    return e;
}

// Fields the kind does not use count too: two KeyDown events with buttons 1 and 2 are unequal.
inline bool operator==(const InputEvent& a, const InputEvent& b) {
    return a.kind == b.kind && a.virtualKey == b.virtualKey && a.shift == b.shift && a.control == b.control &&
           a.alt == b.alt && a.button == b.button && a.position == b.position;
}

}  // namespace host
