#pragma once
// TSet<E>: a small set of enumeration members, the component library's "set of" type. The members
// of E must be numbered densely from 0 and stay below 32; a set is a bit mask over them.
#include <cstdint>
#include <initializer_list>

namespace vcl {

template <class E>
class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> members) {
        for (E m : members) bits_ |= Bit(m);
    }
    static constexpr TSet FromBits(std::uint32_t bits) {
        TSet s;
        s.bits_ = bits;
        return s;
    }

    constexpr bool Contains(E m) const { return (bits_ & Bit(m)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr std::uint32_t Bits() const { return bits_; }

    constexpr TSet& Include(E m) { bits_ |= Bit(m); return *this; }
    constexpr TSet& Exclude(E m) { bits_ &= ~Bit(m); return *this; }
    constexpr TSet& operator+=(TSet o) { bits_ |= o.bits_; return *this; }
    constexpr TSet& operator-=(TSet o) { bits_ &= ~o.bits_; return *this; }
    constexpr TSet& operator*=(TSet o) { bits_ &= o.bits_; return *this; }
    friend constexpr TSet operator+(TSet a, TSet b) { return a += b; }
    friend constexpr TSet operator-(TSet a, TSet b) { return a -= b; }
    friend constexpr TSet operator*(TSet a, TSet b) { return a *= b; }
    friend constexpr bool operator==(TSet, TSet) = default;

private:
    static constexpr std::uint32_t Bit(E m) { return std::uint32_t(1) << static_cast<unsigned>(m); }
    std::uint32_t bits_ = 0;
};

}  // namespace vcl
