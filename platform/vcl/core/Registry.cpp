// The class registry: classes found by name for the form reader, in groups.
#include <algorithm>
#include <vector>

#include "platform/vcl/core/Classes.h"

namespace vcl {

namespace {

// Each class is held by one group, chosen when it is registered; groups started later do not move
// classes already placed.
struct ClassGroup {
    TClass root = nullptr;              // null: the default group
    std::vector<TClass> members;        // registered classes
    std::vector<TClass> descendantsOf;  // classes whose descendants also belong here
};

struct Registry {
    std::vector<ClassGroup> groups{ClassGroup{}};
    // An index, because a pointer into groups could dangle once StartClassGroup grows the vector.
    std::size_t active = 0;

    // Returns no null: a class that matches nothing lands in the default group at the front. With
    // groups default, A and B started in that order, a class that descends from both roots goes to
    // B.
    ClassGroup* GroupFor(TClass c) {
        // The newest group whose root (or a class grouped with it) the class descends from.
        for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
            if (it->root && c->InheritsFrom(it->root)) return &*it;
            for (TClass d : it->descendantsOf)
                if (c->InheritsFrom(d)) return &*it;
        }
        return &groups.front();
    }
    // A null root finds the default group.
    ClassGroup* Find(TClass root) {
        for (auto& g : groups)
            if (g.root == root) return &g;
        return nullptr;
    }
};

// Built on first use, so registrations made during static initialisation find it ready.
Registry& TheRegistry() {
    static Registry r;
    return r;
}

TClass Lookup(const ClassGroup& g, const std::string& name) {
    for (TClass c : g.members)
        if (SameText(c->Name, name)) return c;
    return nullptr;
}

}  // namespace

// Registering a class again does nothing, whichever group holds it. Two different classes may
// share a name only when they fall into different groups; within one group the second throws.
void RegisterClass(TClass c) {
    Registry& r = TheRegistry();
    for (auto& g : r.groups)
        for (TClass m : g.members)
            if (m == c) return;
    ClassGroup* g = r.GroupFor(c);
    if (TClass same = Lookup(*g, c->Name); same && same != c)
        throw EComponentError("A class named " + c->Name + " already exists");
    g->members.push_back(c);
}

void RegisterClasses(std::initializer_list<TClass> classes) {
    for (TClass c : classes) RegisterClass(c);
}

void UnRegisterClass(TClass c) {
    for (auto& g : TheRegistry().groups) g.members.erase(std::remove(g.members.begin(), g.members.end(), c), g.members.end());
}

// The active group wins when several groups hold the name; after it the groups are searched in the
// order they were started, default first.
TClass GetClass(const std::string& name) {
    Registry& r = TheRegistry();
    if (TClass c = Lookup(r.groups[r.active], name)) return c;
    for (const auto& g : r.groups)
        if (TClass c = Lookup(g, name)) return c;
    return nullptr;
}

TClass FindClass(const std::string& name) {
    if (TClass c = GetClass(name)) return c;
    throw EClassNotFound("Class " + name + " not found");
}

void StartClassGroup(TClass root) {
    Registry& r = TheRegistry();
    if (r.Find(root)) return;
    r.groups.push_back(ClassGroup{root, {}, {}});
}

// Null switches back to the default group. The choice affects name lookup only, not where
// RegisterClass puts a class.
void ActivateClassGroup(TClass root) {
    Registry& r = TheRegistry();
    for (std::size_t i = 0; i < r.groups.size(); ++i)
        if (r.groups[i].root == root) {
            r.active = i;
            return;
        }
    throw EComponentError("Class group " + (root ? root->Name : std::string("nil")) + " not started");
}

// The entry goes to whichever group the class passed as group falls into, and steers only
// registrations made afterwards.
void GroupDescendentsWith(TClass member, TClass group) {
    Registry& r = TheRegistry();
    ClassGroup* g = r.GroupFor(group);
    if (std::find(g->descendantsOf.begin(), g->descendantsOf.end(), member) == g->descendantsOf.end())
        g->descendantsOf.push_back(member);
}

}  // namespace vcl
