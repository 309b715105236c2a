#pragma once
// TNamed<Base, "TName">: Base under a class name of its own, which is all the capture rules and
// the class metadata go by (a class another maker's library would have, say). Nothing else
// differs from Base.
#include <algorithm>
#include <cstddef>

#include "platform/vcl/core/ClassBuilder.h"

namespace capture::test {

template <std::size_t N>
struct ClassName {
    constexpr ClassName(const char (&name)[N]) { std::copy_n(name, N, text); }
    char text[N];
};

template <class Base, ClassName Name>
class TNamed : public Base {
public:
    using Base::Base;
    static vcl::TClass StaticClass() {
        static const vcl::TClassInfo info = vcl::ClassInfoBuilder<TNamed, Base>(Name.text).Build();
        return &info;
    }
    vcl::TClass ClassType() const override { return StaticClass(); }
};

}  // namespace capture::test
