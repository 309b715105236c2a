#pragma once
// The component library's object model: run-time class information, persistent objects and
// components with ownership.
//
// Every class of the library carries a TClassInfo (reached as TClass, a pointer to it): its name,
// its parent class, a virtual constructor for the class registry and the form reader, the message
// numbers the class itself handles, its published properties (readable and writable by name) and
// its published methods (what events of a form description bind to by name). A class declares
//
//     static TClass StaticClass();
//     TClass ClassType() const override { return StaticClass(); }
//
// and defines StaticClass with a ClassInfoBuilder (ClassBuilder.h) in its .cpp.
//
// Ownership: a component created with an owner is freed by that owner (the one implicit-ownership
// rule of the tree, written once in ~TComponent). A component without an owner belongs to
// whoever created it (hold it in a std::unique_ptr).
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/vcl/core/Sets.h"

namespace vcl {

class TObject;
class TPersistent;
class TComponent;
class TReader;
struct TClassInfo;
using TClass = const TClassInfo*;

// A window message as a class's message handlers see it.
struct TMessage {
    std::uint32_t Msg = 0;
    std::uintptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};

// An event property: a bound method (or any callable) and the name it was bound by, so that a
// form's events can be read back by method name.
template <class... Args>
class TEvent {
public:
    using Function = std::function<void(Args...)>;
    TEvent() = default;
    TEvent(Function fn, std::string methodName = {}) : fn_(std::move(fn)), name_(std::move(methodName)) {}
    template <class F>
        requires(std::is_invocable_v<F&, Args...> && !std::is_same_v<std::decay_t<F>, TEvent> &&
                 !std::is_same_v<std::decay_t<F>, Function>)
    TEvent(F&& f) : fn_(std::forward<F>(f)) {}

    explicit operator bool() const { return static_cast<bool>(fn_); }
    void operator()(Args... args) const { fn_(std::forward<Args>(args)...); }
    const std::string& MethodName() const { return name_; }

private:
    Function fn_;
    std::string name_;
};

using TNotifyEvent = TEvent<TObject*>;

// ---- Run-time property values ----

enum class TPropKind { Integer, Boolean, String, Enum, Set, Color, Object, Event };

// What a property reads as or is written from. A form description gives integers, strings,
// identifiers (enumeration members, colour names, True/False, component and method names) and
// sets of identifiers; the property's kind says how a value is taken.
struct TMethodRef {
    TObject* target = nullptr;  // the object that publishes the method (the form)
    std::string name;
    friend bool operator==(const TMethodRef&, const TMethodRef&) = default;
};

class TValue {
public:
    enum class Kind { None, Integer, Boolean, String, Ident, Names, Object, Method };

    TValue() = default;
    static TValue Integer(std::int64_t v) { return TValue(Kind::Integer, v); }
    static TValue Boolean(bool v) { return TValue(Kind::Boolean, v); }
    static TValue String(std::string v) { return TValue(Kind::String, std::move(v)); }
    static TValue Ident(std::string v) { return TValue(Kind::Ident, std::move(v)); }
    static TValue Names(std::vector<std::string> v) { return TValue(Kind::Names, std::move(v)); }
    static TValue Object(TObject* v) { return TValue(Kind::Object, v); }
    static TValue Method(TObject* target, std::string name) { return TValue(Kind::Method, TMethodRef{target, std::move(name)}); }

    Kind kind() const { return kind_; }
    bool IsNone() const { return kind_ == Kind::None; }
    // Each accessor throws EPropertyConvertError when the value is of another kind.
    std::int64_t AsInteger() const;
    bool AsBoolean() const;
    const std::string& AsString() const;  // String or Ident
    const std::vector<std::string>& AsNames() const;
    TObject* AsObject() const;
    const TMethodRef& AsMethod() const;

    friend bool operator==(const TValue&, const TValue&);

private:
    using Storage = std::variant<std::monostate, std::int64_t, bool, std::string, std::vector<std::string>, TObject*, TMethodRef>;
    template <class T>
    TValue(Kind k, T&& v) : kind_(k), v_(std::forward<T>(v)) {}
    Kind kind_ = Kind::None;
    Storage v_;
};

class EPropertyError : public base::Exception {
public:
    using base::Exception::Exception;
};
class EPropertyConvertError : public base::Exception {
public:
    using base::Exception::Exception;
};
class EClassNotFound : public base::Exception {
public:
    using base::Exception::Exception;
};
class EConvertError : public base::Exception {
public:
    using base::Exception::Exception;
};
class EComponentError : public base::Exception {
public:
    using base::Exception::Exception;
};
// An index outside a plain list of the platform.
class EListError : public base::Exception {
public:
    using base::Exception::Exception;
};
// "List index out of bounds (index)": the text of every list's index error, whatever its class.
std::string ListIndexMessage(int index);
class EInvalidOperation : public base::Exception {
public:
    using base::Exception::Exception;
};
class EMethodNotFound : public base::Exception {
public:
    using base::Exception::Exception;
};

// A published property.
struct TPropInfo {
    std::string Name;
    std::string TypeName;                 // "Integer", "Boolean", "string", "TColor", "TAlign" ...
    TPropKind Kind = TPropKind::Integer;
    TClass (*ObjectClass)() = nullptr;    // object properties: the class they hold (named lazily,
                                          // so a class may hold pointers to its own kind)
    std::vector<std::string> MemberNames; // enumeration and set members, in numbering order
    std::function<TValue(const TObject&)> Get;
    std::function<void(TObject&, const TValue&)> Set;  // empty for read-only properties

    // TypeName, or for object properties the name of the class they hold.
    std::string Type() const;
};

// A published method: what an event property of the matching type can be bound to by name.
struct TMethodInfo {
    std::string Name;
    std::type_index EventType = typeid(void);     // the TEvent<...> it makes
    std::function<std::any(TObject&)> Bind;       // a TEvent<...> calling the method on the object
};

// A published field: a component reference of the class (a form's Image1) that the reader sets
// when it makes the component of that name, and that is cleared when the component goes.
struct TFieldInfo {
    std::string Name;
    TClass (*FieldClass)() = nullptr;
    std::function<void(TObject&, TComponent*)> Set;
};

struct TMessageEntry {
    std::uint32_t Msg = 0;
    std::function<void(TObject&, TMessage&)> Handler;
};

struct TClassInfo {
    std::string Name;
    TClass Parent = nullptr;
    std::function<TComponent*(TComponent* owner)> Factory;  // empty for classes that cannot be made by name
    std::vector<TPropInfo> Properties;   // this class's own, in declaration order
    std::vector<TMethodInfo> Methods;    // this class's own
    std::vector<TFieldInfo> Fields;      // this class's own
    std::vector<TMessageEntry> Messages; // this class's own handlers

    bool InheritsFrom(TClass other) const;
    // The property of this class or its nearest ancestor with that name (case-insensitive).
    const TPropInfo* FindProperty(const std::string& name) const;
    // Every published property, ancestors' first.
    std::vector<const TPropInfo*> AllProperties() const;
    const TMethodInfo* FindMethod(const std::string& name) const;
    const TFieldInfo* FindField(const std::string& name) const;
    // The nearest class, from this one upwards, whose own table handles msg; null when none does.
    TClass MessageHandlerClass(std::uint32_t msg) const;
    const TMessageEntry* FindMessage(std::uint32_t msg) const;  // own table only
    // The virtual constructor. Throws EComponentError for classes without one.
    TComponent* Create(TComponent* owner) const;
};

// ---- TObject ----

class TObject {
public:
    TObject() = default;
    virtual ~TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;

    static TClass StaticClass();
    virtual TClass ClassType() const { return StaticClass(); }
    const std::string& ClassName() const;
    bool InheritsFrom(TClass c) const;

    // Runs the handler of the nearest class (from the object's own upwards) that handles
    // message.Msg; DefaultHandler when none does.
    virtual void Dispatch(TMessage& message);
    virtual void DefaultHandler(TMessage& message);

protected:
    // The "inherited" of a message handler: the handler of the nearest class above `from`, or
    // DefaultHandler.
    void DispatchInherited(TClass from, TMessage& message);
};

// Published properties by name (dotted names reach into object properties: "Font.Color").
// Unknown names throw EPropertyError naming the class and the property.
TValue GetPropValue(const TObject& obj, const std::string& name);
void SetPropValue(TObject& obj, const std::string& name, const TValue& value);
const TPropInfo* GetPropInfo(const TObject& obj, const std::string& name);  // null when none
// The ordinal value of an integer, boolean, colour, enumeration (the member's number) or set (its
// bits, member 0 in bit 0) property; EPropertyConvertError for other kinds.
std::int64_t GetOrdProp(const TObject& obj, const std::string& name);

// ---- TPersistent ----

class TPersistent : public TObject {
public:
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    // Copies source's state into this object: the base asks source->AssignTo(this) and fails
    // with "Cannot assign a X to a Y" when no class in either chain knows how.
    virtual void Assign(const TPersistent* source);

protected:
    virtual void AssignTo(TPersistent* dest) const;
    [[noreturn]] void AssignError(const TPersistent* source) const;
};

// ---- TComponent ----

enum class TComponentStateFlag {
    csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor, csUpdating, csFixups,
    csFreeNotification, csInline, csDesignInstance
};
using TComponentState = TSet<TComponentStateFlag>;
enum class TOperation { opInsert, opRemove };
using TGetChildProc = std::function<void(TComponent*)>;

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return int(components_.size()); }
    TComponent* Components(int index) const;
    int ComponentIndex() const;
    TComponent* FindComponent(const std::string& name) const;  // owned, by name, case-insensitive

    const std::string& Name() const { return name_; }
    // Names must be identifiers and unique among the owner's components (EComponentError).
    virtual void SetName(const std::string& name);
    std::int64_t Tag() const { return tag_; }
    void SetTag(std::int64_t tag) { tag_ = tag; }
    TComponentState ComponentState() const { return state_; }

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Frees every owned component, the last first.
    void DestroyComponents();
    // Marks this component and its owned ones csDestroying.
    void Destroying();

    // Asks to be told (Notification opRemove) when component is freed; mutual.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    virtual void GetChildren(const TGetChildProc& proc, TComponent* root);
    virtual bool HasParent() const { return false; }
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent*) {}
    virtual void SetChildOrder(TComponent*, int) {}

    // Called by the reader after every component of a description has its properties.
    virtual void Loaded();
    virtual void ReadState(TReader& reader);

    void SetComponentStateFlag(TComponentStateFlag f, bool on);

protected:
    virtual void Notification(TComponent* component, TOperation operation);

private:
    void NotifyAll(TComponent* component, TOperation operation);
    void RemoveNotification(TComponent* component);

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;     // owned, in insertion order
    std::vector<TComponent*> freeNotifies_;   // both directions of FreeNotification
    std::string name_;
    std::int64_t tag_ = 0;
    TComponentState state_;
};

// ---- Class registry ----

// Registered classes are found by name for the form reader (FindClass throws EClassNotFound
// "Class X not found"; GetClass returns null). Groups: classes register into the group of the
// newest started root they descend from; GetClass looks in the active group and then in the
// others.
void RegisterClass(TClass c);
void RegisterClasses(std::initializer_list<TClass> classes);
void UnRegisterClass(TClass c);
TClass GetClass(const std::string& name);
TClass FindClass(const std::string& name);
void StartClassGroup(TClass root);
void ActivateClassGroup(TClass root);
void GroupDescendentsWith(TClass member, TClass group);

// Case-insensitive ASCII comparison used for names throughout the library.
bool SameText(const std::string& a, const std::string& b);

}  // namespace vcl
