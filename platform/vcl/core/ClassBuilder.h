/*
 * Collects a class's name, parent, factory, properties, methods, fields and message handlers into
 * one TClassInfo. The accessors are stored as lambdas that take a TObject, cast it to T without a
 * check and go through Read or Write, so an entry may be applied only to an object of T or a
 * descendant. Getter types are examined at compile time, while incoming TValues are converted at
 * run time by the non-template functions in detail. The adding calls append an entry and return
 * the builder for chaining; Build comes last and moves the result out.
 */
#pragma once
// ClassInfoBuilder<T, Base>: declares a class's run-time information in a few lines, in the .cpp
// of the class:
//
//     TClass TTimer::StaticClass() {
//         static const TClassInfo info = ClassInfoBuilder<TTimer, TComponent>("TTimer")
//             .Property("Interval", &TTimer::Interval, &TTimer::SetInterval)
//             .Property("Enabled", &TTimer::Enabled, &TTimer::SetEnabled)
//             .Event("OnTimer", &TTimer::OnTimer, &TTimer::SetOnTimer)
//             .Message(WM_TIMER, &TTimer::WMTimer)
//             .Build();
//         return &info;
//     }
//
// A getter is a const member function or a data member; a setter a member function taking the
// value, a data member, or nothing (read-only). The value's C++ type picks the property kind:
// bool, integers, std::string, pointers to objects, TEvent<...>; enumerations, sets and colours
// say so (Enum, Set, Color) because their names are not in the type. A class that is neither
// abstract nor lacking a T(TComponent* owner) constructor gets a virtual constructor.
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/vcl/core/Classes.h"
#include "platform/vcl/core/Colors.h"

namespace vcl {

namespace detail {

// Matches only the bare type, so the callers strip const and references from the getter's result
// first.
template <class X>
struct IsEvent : std::false_type {};
template <class... A>
struct IsEvent<TEvent<A...>> : std::true_type {};

template <class X>
struct IsSet : std::false_type {};
template <class E>
struct IsSet<TSet<E>> : std::true_type {};

// Must not return: the object setter relies on it to stop before an object of the wrong class is
// cast.
[[noreturn]] void ThrowInvalidValue(const std::string& property, const std::string& detail);
std::int64_t IntegerInRange(const TValue& v, std::int64_t lo, std::int64_t hi, const std::string& property);
bool BooleanOf(const TValue& v, const std::string& property);
int MemberIndex(const TValue& v, const std::vector<std::string>& names, const std::string& property);
std::uint32_t SetBits(const TValue& v, const std::vector<std::string>& names, const std::string& property);
std::vector<std::string> SetNames(std::uint32_t bits, const std::vector<std::string>& names);
TColor ColorOf(const TValue& v, const std::string& property);
// The std::any that comes back must hold exactly the type named by eventType, since the callers
// unpack it with any_cast, which throws on any other type.
std::any BindEvent(const TValue& v, std::type_index eventType, const std::string& property);

// std::invoke accepts a member function and a data member alike. decltype(auto) keeps a returned
// reference a reference, so reading a data member makes no copy.
template <class T, class G>
decltype(auto) Read(const TObject& obj, G get) {
    return std::invoke(get, static_cast<const T&>(obj));
}

// A data member is assigned directly; any other setter is invoked with the object and the value.
template <class T, class S, class V>
void Write(TObject& obj, S set, V&& value) {
    T& self = static_cast<T&>(obj);
    if constexpr (std::is_member_object_pointer_v<S>)
        self.*set = std::forward<V>(value);
    else
        std::invoke(set, self, std::forward<V>(value));
}

// The order of the tests matters: std::uint32_t is caught first, then the wide types by size. The
// narrow names are for unsigned types only, so std::uint16_t gives "Word" while std::int16_t falls
// through to "Integer".
template <class I>
const char* IntegerTypeName() {
    if constexpr (std::is_same_v<I, std::uint32_t>) return "Cardinal";
    else if constexpr (sizeof(I) > 4) return "Int64";
    else if constexpr (sizeof(I) == 2 && std::is_unsigned_v<I>) return "Word";
    else if constexpr (sizeof(I) == 1 && std::is_unsigned_v<I>) return "Byte";
    else return "Integer";
}

}  // namespace detail

template <class T, class Base>
class ClassInfoBuilder {
public:
    explicit ClassInfoBuilder(std::string name) {
        static_assert(std::is_base_of_v<Base, T>);
        info_.Name = std::move(name);
        // This call builds the parent's information first, while the child's is still being built.
        info_.Parent = Base::StaticClass();
        // When the test fails, Factory keeps its default value. The is_abstract and
        // is_constructible checks are made at compile time, so T must be a complete type here.
        if constexpr (std::is_base_of_v<TComponent, T> && !std::is_abstract_v<T> && std::is_constructible_v<T, TComponent*>)
            info_.Factory = [](TComponent* owner) -> TComponent* { return new T(owner); };
    }

    // Integer, Boolean, String, Object and Event properties, told apart by the getter's type.
    template <class G, class S = std::nullptr_t>
    ClassInfoBuilder& Property(std::string name, G get, S set = nullptr) {
        using V = std::remove_cvref_t<decltype(detail::Read<T>(std::declval<const TObject&>(), get))>;
        TPropInfo p;
        // Copied, not moved, because the setters below capture name for their error messages and
        // the event branch passes it on.
        p.Name = name;
        // Event builds and appends an entry of its own, so p is dropped on this path.
        if constexpr (detail::IsEvent<V>::value) {
            return Event(std::move(name), get, set);
        } else if constexpr (std::is_same_v<V, bool>) {
            // bool is tested before the integers because it counts as an integral type too and
            // would otherwise become an Integer property.
            p.TypeName = "Boolean";
            p.Kind = TPropKind::Boolean;
            p.Get = [get](const TObject& o) { return TValue::Boolean(detail::Read<T>(o, get)); };
            if constexpr (!std::is_null_pointer_v<S>)
                p.Set = [set, name](TObject& o, const TValue& v) { detail::Write<T>(o, set, detail::BooleanOf(v, name)); };
        } else if constexpr (std::is_integral_v<V>) {
            p.TypeName = detail::IntegerTypeName<V>();
            p.Kind = TPropKind::Integer;
            p.Get = [get](const TObject& o) { return TValue::Integer(std::int64_t(detail::Read<T>(o, get))); };
            if constexpr (!std::is_null_pointer_v<S>)
                p.Set = [set, name](TObject& o, const TValue& v) {
                    auto lo = std::int64_t(std::numeric_limits<V>::min());
                    // TValue carries a signed 64-bit number, so the upper limit of an unsigned
                    // 64-bit property is cut to INT64_MAX. Narrower types keep their own range,
                    // such as 0 to 255 for std::uint8_t.
                    auto hi = std::numeric_limits<V>::max() > std::uint64_t(INT64_MAX) ? INT64_MAX : std::int64_t(std::numeric_limits<V>::max());
                    // Unsigned 32-bit properties also take the negative 32-bit patterns a description may hold.
                    if constexpr (std::is_same_v<V, std::uint32_t>) lo = INT32_MIN;
                    // The cast to V comes after the range check, so it cannot cut off bits
                    // unnoticed. For std::uint32_t a value of -1 passes the lowered limit and
                    // becomes 4294967295.
                    detail::Write<T>(o, set, V(detail::IntegerInRange(v, lo, hi, name)));
                };
        } else if constexpr (std::is_same_v<V, std::string>) {
            p.TypeName = "string";
            p.Kind = TPropKind::String;
            p.Get = [get](const TObject& o) { return TValue::String(detail::Read<T>(o, get)); };
            if constexpr (!std::is_null_pointer_v<S>)
                p.Set = [set](TObject& o, const TValue& v) { detail::Write<T>(o, set, std::string(v.AsString())); };
        } else if constexpr (std::is_pointer_v<V> && std::is_base_of_v<TObject, std::remove_pointer_t<V>>) {
            using P = std::remove_cv_t<std::remove_pointer_t<V>>;
            p.Kind = TPropKind::Object;
            // The address of StaticClass is stored, not its result. Calling it here could re-enter
            // a static initialisation still in progress when two classes have properties of each
            // other's type.
            p.ObjectClass = &P::StaticClass;
            // The const_cast lets a getter that returns a pointer to const fit TValue, which takes
            // a plain object pointer.
            p.Get = [get](const TObject& o) { return TValue::Object(const_cast<P*>(detail::Read<T>(o, get))); };
            if constexpr (!std::is_null_pointer_v<S>)
                p.Set = [set, name](TObject& o, const TValue& v) {
                    TObject* obj = v.AsObject();
                    // Null skips the check and is written as null, which clears the property. Any
                    // other object must descend from P, because the static_cast below does not
                    // check.
                    if (obj && !obj->InheritsFrom(P::StaticClass()))
                        detail::ThrowInvalidValue(name, obj->ClassName() + " is not a " + P::StaticClass()->Name);
                    detail::Write<T>(o, set, static_cast<P*>(obj));
                };
        } else {
            // The condition depends on V, so it fails only when a getter's type really reaches
            // this branch, not whenever the template is parsed.
            static_assert(sizeof(V) == 0, "use Enum, Set or Color for this property");
        }
        info_.Properties.push_back(std::move(p));
        return *this;
    }

    template <class G, class S = std::nullptr_t>
    ClassInfoBuilder& Enum(std::string name, std::string typeName, std::initializer_list<const char*> members, G get, S set = nullptr) {
        using V = std::remove_cvref_t<decltype(detail::Read<T>(std::declval<const TObject&>(), get))>;
        static_assert(std::is_enum_v<V>);
        TPropInfo p;
        p.Name = name;
        p.TypeName = std::move(typeName);
        p.Kind = TPropKind::Enum;
        // The getter uses the enumeration's value as an index into this list and the setter casts
        // an index back, so the names must be given in value order, starting at 0 and without
        // gaps.
        p.MemberNames.assign(members.begin(), members.end());
        // The lambdas keep their own copy of the names, because p is moved into the property list
        // below.
        auto names = p.MemberNames;
        p.Get = [get, names](const TObject& o) {
            auto i = std::size_t(detail::Read<T>(o, get));
            // A value beyond the list reads as its number: with three names, value 5 gives "5".
            return TValue::Ident(i < names.size() ? names[i] : std::to_string(i));
        };
        if constexpr (!std::is_null_pointer_v<S>)
            p.Set = [set, names, name](TObject& o, const TValue& v) { detail::Write<T>(o, set, V(detail::MemberIndex(v, names, name))); };
        info_.Properties.push_back(std::move(p));
        return *this;
    }

    template <class G, class S = std::nullptr_t>
    ClassInfoBuilder& Set(std::string name, std::string typeName, std::initializer_list<const char*> members, G get, S set = nullptr) {
        using V = std::remove_cvref_t<decltype(detail::Read<T>(std::declval<const TObject&>(), get))>;
        // Rejects at compile time a getter whose value is not a TSet; the lambdas below need its
        // Bits and FromBits to pass the set as a 32-bit mask.
        static_assert(detail::IsSet<V>::value);
        TPropInfo p;
        p.Name = name;
        p.TypeName = std::move(typeName);
        p.Kind = TPropKind::Set;
        p.MemberNames.assign(members.begin(), members.end());
        auto names = p.MemberNames;
        p.Get = [get, names](const TObject& o) { return TValue::Names(detail::SetNames(detail::Read<T>(o, get).Bits(), names)); };
        if constexpr (!std::is_null_pointer_v<S>)
            p.Set = [set, names, name](TObject& o, const TValue& v) { detail::Write<T>(o, set, V::FromBits(detail::SetBits(v, names, name))); };
        info_.Properties.push_back(std::move(p));
        return *this;
    }

    template <class G, class S = std::nullptr_t>
    ClassInfoBuilder& Color(std::string name, G get, S set = nullptr) {
        TPropInfo p;
        p.Name = name;
        p.TypeName = "TColor";
        p.Kind = TPropKind::Color;
        // The value travels as an Integer although the kind is Color. The getter's type is not
        // tested beyond having to convert to TColor.
        p.Get = [get](const TObject& o) { return TValue::Integer(TColor(detail::Read<T>(o, get))); };
        if constexpr (!std::is_null_pointer_v<S>)
            p.Set = [set, name](TObject& o, const TValue& v) { detail::Write<T>(o, set, detail::ColorOf(v, name)); };
        info_.Properties.push_back(std::move(p));
        return *this;
    }

    template <class G, class S = std::nullptr_t>
    ClassInfoBuilder& Event(std::string name, G get, S set = nullptr) {
        using V = std::remove_cvref_t<decltype(detail::Read<T>(std::declval<const TObject&>(), get))>;
        static_assert(detail::IsEvent<V>::value);
        TPropInfo p;
        p.Name = name;
        p.TypeName = "event";
        p.Kind = TPropKind::Event;
        p.Get = [get](const TObject& o) {
            // The const reference works for both sorts of getter: it binds to a data member
            // directly and keeps a returned temporary alive until the lambda ends.
            const V& e = detail::Read<T>(o, get);
            // An assigned event reads as its method's name with a null object, an unassigned one
            // as an empty TValue.
            return e ? TValue::Method(nullptr, e.MethodName()) : TValue();
        };
        // Unlike the other kinds, an event without a setter is not read-only: the getter must then
        // be a data member, and the value is written through it.
        if constexpr (std::is_null_pointer_v<S>) {
            static_assert(std::is_member_object_pointer_v<G>, "an event without a setter must be a data member");
            p.Set = [get, name](TObject& o, const TValue& v) {
                // A value of none clears the event by writing an empty V. Otherwise BindEvent is
                // given typeid(V), the same type the any_cast then asks for.
                detail::Write<T>(o, get, v.IsNone() ? V() : std::any_cast<V>(detail::BindEvent(v, typeid(V), name)));
            };
        } else {
            p.Set = [set, name](TObject& o, const TValue& v) {
                detail::Write<T>(o, set, v.IsNone() ? V() : std::any_cast<V>(detail::BindEvent(v, typeid(V), name)));
            };
        }
        info_.Properties.push_back(std::move(p));
        return *this;
    }

    // A published method an event can be bound to by name.
    template <class... A>
    ClassInfoBuilder& Method(std::string name, void (T::*method)(A...)) {
        using E = TEvent<A...>;
        TMethodInfo m;
        m.Name = name;
        // Set from the method's exact parameter types, so it equals the typeid that Event passes
        // to BindEvent only when both signatures agree, including const and references.
        m.EventType = typeid(E);
        m.Bind = [method, name](TObject& o) -> std::any {
            T* self = static_cast<T*>(&o);
            // The event holds a plain pointer to the object and does not keep it alive, so the
            // object must outlive every copy of the event. The name is handed over along with the
            // call.
            return E([self, method](A... args) { (self->*method)(std::forward<A>(args)...); }, name);
        };
        info_.Methods.push_back(std::move(m));
        return *this;
    }

    // A published field holding the component of that name.
    template <class C>
    ClassInfoBuilder& Field(std::string name, C* T::*field) {
        static_assert(std::is_base_of_v<TComponent, C>);
        TFieldInfo f;
        f.Name = std::move(name);
        // Kept as a function address for the same reason as ObjectClass: the other class's
        // information is not needed until later.
        f.FieldClass = &C::StaticClass;
        // The cast to C is not checked here, so the caller must have compared the component with
        // FieldClass first. Null is stored as null.
        f.Set = [field](TObject& o, TComponent* c) { static_cast<T&>(o).*field = static_cast<C*>(c); };
        info_.Fields.push_back(std::move(f));
        return *this;
    }

    // A message this class handles itself.
    ClassInfoBuilder& Message(std::uint32_t msg, void (T::*handler)(TMessage&)) {
        // The wrapper gives handlers of different classes one common signature. Entries are
        // appended without looking for an earlier one with the same number.
        info_.Messages.push_back({msg, [handler](TObject& o, TMessage& m) { (static_cast<T&>(o).*handler)(m); }});
        return *this;
    }

    // Moves the collected information out, so call it once, at the end of the chain, and do not
    // use the builder afterwards.
    TClassInfo Build() { return std::move(info_); }

private:
    TClassInfo info_;
};

}  // namespace vcl
