/*
 * Finds class information at run time and reads or writes properties by name. Most lookups climb
 * from a class through its Parent links, so a nearer class's entry hides an ancestor's of the same
 * name. A dotted property path is resolved to the object holding the last name, and then the Get
 * or Set function of that property's TPropInfo does the work. Values travel as TValue, whose
 * accessors check the kind, and the detail functions turn one into an integer, member number, set
 * bits, colour or bound event. Message dispatch climbs the class chain in the same way.
 */
#include "platform/vcl/core/Classes.h"

#include <algorithm>
#include <cctype>

#include "platform/vcl/core/ClassBuilder.h"

namespace vcl {

std::string ListIndexMessage(int index) { return "List index out of bounds (" + std::to_string(index) + ")"; }

// The sizes must be compared first: this form of std::equal reads as many characters of b as a
// has.
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values, which a plain char above 127 can
               // be, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// ---- TValue ----

namespace {
const char* KindName(TValue::Kind k) {
    switch (k) {
        case TValue::Kind::None: return "nothing";
        case TValue::Kind::Integer: return "an integer";
        case TValue::Kind::Boolean: return "a boolean";
        case TValue::Kind::String: return "a string";
        case TValue::Kind::Ident: return "an identifier";
        case TValue::Kind::Names: return "a set";
        case TValue::Kind::Object: return "an object";
        case TValue::Kind::Method: return "a method";
    }
    return "?";
}
// Builds messages such as "Invalid property value: a string where an integer is expected".
[[noreturn]] void WrongKind(TValue::Kind have, const char* want) {
    throw EPropertyConvertError(std::string("Invalid property value: ") + KindName(have) + " where " + want + " is expected");
}
}  // namespace

std::int64_t TValue::AsInteger() const {
    if (kind_ != Kind::Integer) WrongKind(kind_, "an integer");
    return std::get<std::int64_t>(v_);
}
bool TValue::AsBoolean() const {
    if (kind_ != Kind::Boolean) WrongKind(kind_, "a boolean");
    return std::get<bool>(v_);
}
const std::string& TValue::AsString() const {
    // String and Ident both keep their text in the std::string alternative of the variant, so one
    // accessor serves both and only kind_ tells them apart.
    if (kind_ != Kind::String && kind_ != Kind::Ident) WrongKind(kind_, "a string");
    return std::get<std::string>(v_);
}
const std::vector<std::string>& TValue::AsNames() const {
    if (kind_ != Kind::Names) WrongKind(kind_, "a set");
    return std::get<std::vector<std::string>>(v_);
}
TObject* TValue::AsObject() const {
    // An empty value reads as a null object instead of throwing; ResolvePath turns that null into
    // its "is not assigned" error.
    if (kind_ == Kind::None) return nullptr;
    if (kind_ != Kind::Object) WrongKind(kind_, "an object");
    return std::get<TObject*>(v_);
}
const TMethodRef& TValue::AsMethod() const {
    if (kind_ != Kind::Method) WrongKind(kind_, "a method");
    return std::get<TMethodRef>(v_);
}
bool operator==(const TValue& a, const TValue& b) {
    // Comparing the storage alone is not enough: String "Red" and Ident "Red" hold equal text but
    // are different values. Objects compare by address.
    return a.kind_ == b.kind_ && a.v_ == b.v_;
}

std::string TPropInfo::Type() const { return ObjectClass ? ObjectClass()->Name : TypeName; }

// ---- TClassInfo ----

namespace {
// The entry named `name` (in any case) in `list` of the class or of its nearest ancestor.
template <class Entry>
const Entry* FindNamed(TClass c, std::vector<Entry> TClassInfo::*list, const std::string& name) {
    // The class's own table is searched completely before its parent's, and the first match in
    // table order wins. The returned pointer refers into that table, so it stays good only while
    // the vector is unchanged.
    for (; c; c = c->Parent)
        for (const Entry& e : c->*list)
            if (SameText(e.Name, name)) return &e;
    return nullptr;
}
}  // namespace

// A class inherits from itself, and a null argument gives false. Classes are compared by address,
// so there must be exactly one TClassInfo per class.
bool TClassInfo::InheritsFrom(TClass other) const {
    for (TClass c = this; c; c = c->Parent)
        if (c == other) return true;
    return false;
}

const TPropInfo* TClassInfo::FindProperty(const std::string& name) const {
    return FindNamed(this, &TClassInfo::Properties, name);
}

std::vector<const TPropInfo*> TClassInfo::AllProperties() const {
    // The Parent links lead upwards only, so the chain is collected first and then walked
    // backwards to put the root's properties in front.
    std::vector<TClass> chain;
    for (TClass c = this; c; c = c->Parent) chain.push_back(c);
    std::vector<const TPropInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const TPropInfo& p : (*it)->Properties) {
            // A redeclared property takes the place of the ancestor's.
            auto same = std::find_if(out.begin(), out.end(), [&](const TPropInfo* q) { return SameText(q->Name, p.Name); });
            // The newer entry keeps the ancestor's position. With A and B in the parent, and a
            // child that redeclares A and adds C, the result is the child's A, the parent's B,
            // then C.
            if (same != out.end()) *same = &p;
            else out.push_back(&p);
        }
    return out;
}

const TMethodInfo* TClassInfo::FindMethod(const std::string& name) const {
    return FindNamed(this, &TClassInfo::Methods, name);
}

const TFieldInfo* TClassInfo::FindField(const std::string& name) const {
    return FindNamed(this, &TClassInfo::Fields, name);
}

const TMessageEntry* TClassInfo::FindMessage(std::uint32_t msg) const {
    for (const TMessageEntry& e : Messages)
        if (e.Msg == msg) return &e;
    return nullptr;
}

// Returns the class that owns the handler, not the entry itself; FindMessage on the result gives
// the entry.
TClass TClassInfo::MessageHandlerClass(std::uint32_t msg) const {
    for (TClass c = this; c; c = c->Parent)
        if (c->FindMessage(msg)) return c;
    return nullptr;
}

// Only the Factory of this very class is used. An ancestor's is not searched for, since it would
// make an object of the wrong class.
TComponent* TClassInfo::Create(TComponent* owner) const {
    if (!Factory) throw EComponentError("Cannot create an instance of class " + Name);
    return Factory(owner);
}

// ---- TObject ----

TClass TObject::StaticClass() {
    // Built once, on the first call, and kept until the program ends; its address serves as the
    // identity of the class. Parent stays null here, which is what ends every walk up the chain.
    static const TClassInfo info = [] {
        TClassInfo i;
        i.Name = "TObject";
        return i;
    }();
    return &info;
}

const std::string& TObject::ClassName() const { return ClassType()->Name; }
bool TObject::InheritsFrom(TClass c) const { return ClassType()->InheritsFrom(c); }

namespace {
// The handler for msg of class c or of its nearest ancestor that has one; null when none has.
const TMessageEntry* FindHandler(TClass c, std::uint32_t msg) {
    for (; c; c = c->Parent)
        if (const TMessageEntry* e = c->FindMessage(msg)) return e;
    return nullptr;
}
}  // namespace

// Starts at the object's actual class, since ClassType is virtual. Just one handler runs; those of
// ancestors get the message only if that handler passes it on with DispatchInherited.
void TObject::Dispatch(TMessage& message) {
    if (const TMessageEntry* e = FindHandler(ClassType(), message.Msg)) e->Handler(*this, message);
    else DefaultHandler(message);
}

// A handler must pass the class it was declared in, not ClassType(). If A and B both handle a
// message, B derives from A and the object is a C below B, then B's handler passing B reaches A's.
// Passing C would find B's handler again and never end. A null from goes straight to
// DefaultHandler.
void TObject::DispatchInherited(TClass from, TMessage& message) {
    if (const TMessageEntry* e = FindHandler(from ? from->Parent : nullptr, message.Msg)) e->Handler(*this, message);
    else DefaultHandler(message);
}

void TObject::DefaultHandler(TMessage&) {}

// ---- properties by name ----

namespace {
// Resolves "A.B.C" to the object holding C and C's name.
std::pair<TObject*, std::string> ResolvePath(TObject& root, const std::string& path) {
    TObject* obj = &root;
    std::string rest = path;
    // Each pass takes one name off the front. For "Font.Color" head is "Font", obj becomes the
    // font object and rest becomes "Color"; with no dot left the loop ends. A name without dots
    // returns the root itself. The last name is not looked up here, so callers pass it to
    // PropertyOrThrow.
    for (auto dot = rest.find('.'); dot != std::string::npos; dot = rest.find('.')) {
        std::string head = rest.substr(0, dot);
        const TPropInfo* p = obj->ClassType()->FindProperty(head);
        if (!p) throw EPropertyError("Property " + obj->ClassName() + "." + head + " does not exist");
        if (p->Kind != TPropKind::Object) throw EPropertyError("Property " + obj->ClassName() + "." + head + " is not an object");
        TObject* sub = p->Get(*obj).AsObject();
        if (!sub) throw EPropertyError("Property " + obj->ClassName() + "." + head + " is not assigned");
        obj = sub;
        rest = rest.substr(dot + 1);
    }
    return {obj, rest};
}
}  // namespace

const TPropInfo* GetPropInfo(const TObject& obj, const std::string& name) { return obj.ClassType()->FindProperty(name); }

namespace {
const TPropInfo& PropertyOrThrow(const TObject& holder, const std::string& prop) {
    const TPropInfo* p = holder.ClassType()->FindProperty(prop);
    if (!p) throw EPropertyError("Property " + holder.ClassName() + "." + prop + " does not exist");
    return *p;
}
}  // namespace

TValue GetPropValue(const TObject& obj, const std::string& name) {
    // The cast lets reading share ResolvePath with SetPropValue. Only Get functions run on this
    // path, and they take the object as const.
    auto [holder, prop] = ResolvePath(const_cast<TObject&>(obj), name);
    return PropertyOrThrow(*holder, prop).Get(*holder);
}

void SetPropValue(TObject& obj, const std::string& name, const TValue& value) {
    auto [holder, prop] = ResolvePath(obj, name);
    const TPropInfo& p = PropertyOrThrow(*holder, prop);
    // Calling an empty std::function would throw std::bad_function_call, so a read-only property
    // is caught here with an error that names it.
    if (!p.Set) throw EPropertyError("Property " + holder->ClassName() + "." + prop + " is read-only");
    p.Set(*holder, value);
}

std::int64_t GetOrdProp(const TObject& obj, const std::string& name) {
    auto [holder, prop] = ResolvePath(const_cast<TObject&>(obj), name);
    const TPropInfo& p = PropertyOrThrow(*holder, prop);
    // The value is read before the kind is looked at, so the Get function runs even for a property
    // that then has no ordinal value.
    const TValue v = p.Get(*holder);
    switch (p.Kind) {
        case TPropKind::Integer:
        case TPropKind::Color: return v.AsInteger();
        case TPropKind::Boolean: return v.AsBoolean() ? 1 : 0;
        case TPropKind::Enum: {
            // A value past the named members reads as its number.
            const std::string& member = v.AsString();
            // The empty check is needed because all_of is true for an empty range and std::stoll
            // throws on empty text. "12" gives 12, while a name such as "alClient" goes on to
            // MemberIndex.
            if (!member.empty() && std::all_of(member.begin(), member.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return std::stoll(member);
            return detail::MemberIndex(v, p.MemberNames, p.Name);
        }
        // The unsigned bits widen to 64 bits, so a set holding only member 31 reads as 2147483648
        // and not as a negative number.
        case TPropKind::Set: return detail::SetBits(v, p.MemberNames, p.Name);
        default: throw EPropertyConvertError("Property " + holder->ClassName() + "." + prop + " has no ordinal value");
    }
}

namespace detail {

// Several callers below end with this call and have no return after it, so it must never return
// normally.
void ThrowInvalidValue(const std::string& property, const std::string& why) {
    throw EPropertyConvertError("Invalid value for property " + property + ": " + why);
}

// Both bounds are allowed: with 0 and 255, 255 passes and 256 throws. The kind is tested before
// AsInteger so that the error names the property.
std::int64_t IntegerInRange(const TValue& v, std::int64_t lo, std::int64_t hi, const std::string& property) {
    if (v.kind() != TValue::Kind::Integer) ThrowInvalidValue(property, "an integer is expected");
    std::int64_t i = v.AsInteger();
    if (i < lo || i > hi) ThrowInvalidValue(property, std::to_string(i) + " is out of range");
    return i;
}

// Takes a real boolean or the identifiers True and False in any case. The integers 0 and 1 and
// quoted strings are refused.
bool BooleanOf(const TValue& v, const std::string& property) {
    if (v.kind() == TValue::Kind::Boolean) return v.AsBoolean();
    if (v.kind() == TValue::Kind::Ident) {
        if (SameText(v.AsString(), "True")) return true;
        if (SameText(v.AsString(), "False")) return false;
    }
    ThrowInvalidValue(property, "True or False is expected");
}

// The position in names is the member's number, so the order of that list must match the
// enumeration's numbering.
int MemberIndex(const TValue& v, const std::vector<std::string>& names, const std::string& property) {
    if (v.kind() != TValue::Kind::Ident) ThrowInvalidValue(property, "an identifier is expected");
    for (std::size_t i = 0; i < names.size(); ++i)
        if (SameText(names[i], v.AsString())) return int(i);
    ThrowInvalidValue(property, "unknown member " + v.AsString());
}

// Member i sets bit i: with names A, B, C the value [C, A] gives 4 | 1 = 5. A name given twice
// changes nothing, and an empty list gives 0.
std::uint32_t SetBits(const TValue& v, const std::vector<std::string>& names, const std::string& property) {
    if (v.kind() != TValue::Kind::Names) ThrowInvalidValue(property, "a set is expected");
    std::uint32_t bits = 0;
    for (const std::string& n : v.AsNames()) {
        bool found = false;
        for (std::size_t i = 0; i < names.size(); ++i)
            if (SameText(names[i], n)) {
                bits |= 1u << i;
                found = true;
            }
        if (!found) ThrowInvalidValue(property, "unknown member " + n);
    }
    return bits;
}

std::vector<std::string> SetNames(std::uint32_t bits, const std::vector<std::string>& names) {
    std::vector<std::string> out;
    // Shifting a 32-bit value by 32 or more is undefined, hence the second limit. Bits without a
    // name are dropped; 5 with names A, B, C gives A and C.
    for (std::size_t i = 0; i < names.size() && i < 32; ++i)
        if (bits & (1u << i)) out.push_back(names[i]);
    return out;
}

TColor ColorOf(const TValue& v, const std::string& property) {
    if (v.kind() == TValue::Kind::Integer) {
        std::int64_t i = v.AsInteger();
        // Accepts both the signed and the unsigned spelling of a 32-bit colour, since system
        // colours have the top bit set. 2147483653 and -2147483643 both stand for 0x80000005 and
        // convert to the same TColor.
        if (i < INT32_MIN || i > std::int64_t(UINT32_MAX)) ThrowInvalidValue(property, "colour out of range");
        return TColor(std::uint32_t(i));
    }
    if (v.kind() == TValue::Kind::Ident) {
        static const std::pair<const char*, TColor> kNames[] = {
            {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clOlive", clOlive},
            {"clNavy", clNavy}, {"clPurple", clPurple}, {"clTeal", clTeal}, {"clGray", clGray},
            {"clSilver", clSilver}, {"clRed", clRed}, {"clLime", clLime}, {"clYellow", clYellow},
            {"clBlue", clBlue}, {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clWhite", clWhite},
            {"clNone", clNone}, {"clDefault", clDefault}, {"clBtnFace", clBtnFace}, {"clWindow", clWindow},
            {"clWindowText", clWindowText}, {"clBtnText", clBtnText}, {"clBtnShadow", clBtnShadow},
            {"clBtnHighlight", clBtnHighlight},
        };
        for (const auto& [n, c] : kNames)
            if (SameText(n, v.AsString())) return c;
        ThrowInvalidValue(property, "unknown colour " + v.AsString());
    }
    ThrowInvalidValue(property, "a colour is expected");
}

// The method is looked up by name in the target's class or its ancestors and then bound to that
// target. A value that is not a method fails in AsMethod, whose message does not name the
// property.
std::any BindEvent(const TValue& v, std::type_index eventType, const std::string& property) {
    const TMethodRef& ref = v.AsMethod();
    if (!ref.target) ThrowInvalidValue(property, "method " + ref.name + " has no object");
    const TMethodInfo* m = ref.target->ClassType()->FindMethod(ref.name);
    if (!m) throw EMethodNotFound("Method " + ref.target->ClassName() + "." + ref.name + " not found");
    // std::any hides the type it holds, so this comparison is what keeps a method with other
    // parameters from being handed back as this event.
    if (m->EventType != eventType)
        ThrowInvalidValue(property, "method " + ref.name + " does not match the event's parameters");
    return m->Bind(*ref.target);
}

}  // namespace detail

// ---- TPersistent ----

TClass TPersistent::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TPersistent, TObject>("TPersistent").Build();
    return &info;
}

// A class can support a copy from either side: the target by overriding Assign, or the source by
// overriding AssignTo. A null source fails with "Cannot assign a nil to a" and the target's class
// name.
void TPersistent::Assign(const TPersistent* source) {
    if (source) source->AssignTo(this);
    else AssignError(nullptr);
}

// Reached when neither side knew how to copy. It runs on the source, so it calls AssignError on
// dest to get the two class names the right way round, and it must not call Assign, which would
// loop.
void TPersistent::AssignTo(TPersistent* dest) const { dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* source) const {
    std::string from = source ? source->ClassName() : std::string("nil");
    throw EConvertError("Cannot assign a " + from + " to a " + ClassName());
}

}  // namespace vcl
