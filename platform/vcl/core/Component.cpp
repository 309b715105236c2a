// TComponent: ownership, names, notifications.
#include <algorithm>
#include <cctype>

#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/core/Classes.h"
#include "platform/vcl/core/FormReader.h"

namespace vcl {

TClass TComponent::StaticClass() {
    // Name is written through SetName, so setting it by property name meets the same identifier
    // and duplicate checks.
    static const TClassInfo info = ClassInfoBuilder<TComponent, TPersistent>("TComponent")
                                       .Property("Name", &TComponent::Name, &TComponent::SetName)
                                       .Property("Tag", &TComponent::Tag, &TComponent::SetTag)
                                       .Build();
    return &info;
}

TComponent::TComponent(TComponent* owner) {
    // This runs before any derived constructor body, so the opInsert notification shows the owner
    // a component that is still a bare TComponent without a name.
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Marking comes first, so that whoever is notified below can already see csDestroying on this
    // component and the ones it owns.
    Destroying();
    // Tell everyone that asked; each removes its link to us as it is told.
    while (!freeNotifies_.empty()) {
        // The last entry is fetched afresh on each pass, because a notification may change the
        // list. Both halves of the link are gone before Notification runs.
        TComponent* other = freeNotifies_.back();
        freeNotifies_.pop_back();
        auto& back = other->freeNotifies_;
        back.erase(std::remove(back.begin(), back.end(), this), back.end());
        other->Notification(this, TOperation::opRemove);
    }
    DestroyComponents();
    // When DestroyComponents of the owner is deleting this component, owner_ is already null and
    // this step is skipped.
    if (owner_) owner_->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount()) throw EComponentError(ListIndexMessage(index));
    return components_[std::size_t(index)];
}

int TComponent::ComponentIndex() const {
    if (!owner_) return -1;
    auto& list = owner_->components_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : int(it - list.begin());
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    // Unnamed components hold an empty name, so without this test an empty search would return the
    // first of them.
    if (name.empty()) return nullptr;
    for (TComponent* c : components_)
        if (SameText(c->name_, name)) return c;
    return nullptr;
}

namespace {
// "Button1" and "_x" pass; "1Button" and "My Button" do not.
bool IsIdent(const std::string& s) {
    if (s.empty()) return false;
    auto first = static_cast<unsigned char>(s[0]);
    if (!(std::isalpha(first) || first == '_')) return false;
    return std::all_of(s.begin(), s.end(), [](char ch) {
        auto c = static_cast<unsigned char>(ch);
        return std::isalnum(c) || c == '_';
    });
}
}  // namespace

void TComponent::SetName(const std::string& name) {
    // This comparison is exact, so changing "button1" to "Button1" goes on. FindComponent ignores
    // case and then finds this very component, which is why other != this is tested below.
    if (name == name_) return;
    if (!name.empty() && !IsIdent(name)) throw EComponentError("\"" + name + "\" is not a valid component name");
    if (owner_ && !name.empty()) {
        TComponent* other = owner_->FindComponent(name);
        if (other && other != this) throw EComponentError("A component named " + name + " already exists");
    }
    // Assigned only after the checks, so a refused name leaves the old one in place.
    name_ = name;
}

void TComponent::InsertComponent(TComponent* component) {
    // Leaving the current owner comes first; otherwise a component inserted again into the same
    // owner would clash with its own name. It ends up last in the list.
    if (component->owner_) component->owner_->RemoveComponent(component);
    if (!component->name_.empty() && FindComponent(component->name_))
        throw EComponentError("A component named " + component->name_ + " already exists");
    components_.push_back(component);
    component->owner_ = this;
    NotifyAll(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    auto it = std::find(components_.begin(), components_.end(), component);
    // Removing a component that is not owned here does nothing.
    if (it == components_.end()) return;
    // Sent while the component is still listed and still has its owner, so handlers can use both.
    NotifyAll(component, TOperation::opRemove);
    // Notifications may have changed the list; look again.
    it = std::find(components_.begin(), components_.end(), component);
    if (it != components_.end()) components_.erase(it);
    component->owner_ = nullptr;
    // A published field that named it must not dangle.
    if (!component->name_.empty())
        if (const TFieldInfo* f = ClassType()->FindField(component->name_)) f->Set(*this, nullptr);
}

void TComponent::NotifyAll(TComponent* component, TOperation operation) {
    Notification(component, operation);
    // Copy: a notified component may free others.
    std::vector<TComponent*> siblings = components_;
    // The owner has been told already. Each copied pointer is looked up in the live list before
    // use, so a sibling freed by an earlier handler is skipped and not called.
    for (TComponent* c : siblings)
        if (c != component && std::find(components_.begin(), components_.end(), c) != components_.end())
            c->Notification(component, operation);
}

void TComponent::DestroyComponents() {
    // Takes the last one each time instead of iterating, since freeing a component may remove
    // others: A, B, C go as C, B, A.
    while (!components_.empty()) {
        TComponent* c = components_.back();
        // Detach first so the child's destructor does not notify a half-gone list twice.
        RemoveComponent(c);
        delete c;
    }
}

void TComponent::Destroying() {
    // Child destructors call this again, and the flag makes those calls return at once.
    if (state_.Contains(TComponentStateFlag::csDestroying)) return;
    state_.Include(TComponentStateFlag::csDestroying);
    for (TComponent* c : components_) c->Destroying();
}

// Each side records the other, so whichever is freed first can tell the one that remains. Repeated
// calls add no second entry, and null or the component itself is ignored.
void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this) return;
    state_.Include(TComponentStateFlag::csFreeNotification);
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
        freeNotifies_.push_back(component);
    auto& back = component->freeNotifies_;
    if (std::find(back.begin(), back.end(), this) == back.end()) back.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    RemoveNotification(component);
    component->RemoveNotification(this);
}

// Drops one direction only; RemoveFreeNotification calls it on both sides.
void TComponent::RemoveNotification(TComponent* component) {
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component), freeNotifies_.end());
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    // opRemove also arrives when a component merely leaves its owner, so the link ends then too.
    // Overrides should call this base method to keep that.
    if (operation == TOperation::opRemove && component) RemoveFreeNotification(component);
}

void TComponent::GetChildren(const TGetChildProc&, TComponent*) {}

// Overrides must call this, or csLoading stays set.
void TComponent::Loaded() { state_.Exclude(TComponentStateFlag::csLoading); }

void TComponent::ReadState(TReader& reader) {
    reader.ReadProperties(this);
    reader.ReadChildren(this);
}

// Changes this component alone, unlike Destroying, which goes down to the owned ones.
void TComponent::SetComponentStateFlag(TComponentStateFlag f, bool on) {
    if (on) state_.Include(f);
    else state_.Exclude(f);
}

}  // namespace vcl
