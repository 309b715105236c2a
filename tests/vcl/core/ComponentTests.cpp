// Ownership, names, removal notifications and Assign.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/graphics/Graphics.h"

namespace vcl::test {
namespace {

// One journal entry: the watcher that heard or logged it, the component concerned, and the
// operation. A watcher's own destruction is written with the same text in both fields, which is
// how tests tell it from a notification. The defaulted equality lets whole journals be compared
// and searched.
struct Event {
    std::string receiver;
    std::string component;
    TOperation op;
    friend bool operator==(const Event&, const Event&) = default;
};

// Logs every notification it receives into a shared journal, and its own destruction.
class TWatcher : public TComponent {
public:
    // The base constructor runs first and announces the insert to the owner, so others hear of the
    // new watcher before its label or name is set.
    TWatcher(TComponent* owner, std::string tag, std::vector<Event>* journal) : TComponent(owner), journal_(journal) {
        label = std::move(tag);
    }
    // Destroying() is called while the object is still a TWatcher. The entry is written before the
    // base destructor runs, so a watcher's own entry precedes those of the components it owns. A
    // null journal keeps it silent.
    ~TWatcher() override {
        Destroying();
        if (journal_) journal_->push_back({label, label, TOperation::opRemove});
    }
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }
    std::string label;
    TComponent* watched = nullptr;

protected:
    // The base class handles the notification first. Events about the watcher itself are not
    // logged, and an unnamed component is logged as "?". Clearing `watched` sits outside the
    // journal test, so a watcher without a journal still drops its pointer before the target is
    // gone.
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        std::string name = c->Name().empty() ? "?" : c->Name();
        if (journal_ && c != this) journal_->push_back({label, name, op});
        if (op == TOperation::opRemove && c == watched) watched = nullptr;
    }

private:
    std::vector<Event>* journal_;
};

// The class info is a function-local static, built on the first call, so its address stays the
// same and can serve as the identity of the class.
TClass TWatcher::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TWatcher, TComponent>("TWatcher").Build();
    return &info;
}

TEST(Ownership, OwnerFreesOwnedLastFirst) {
    std::vector<Event> journal;
    {
        // The root gets no journal, so what it hears and its own end stay out of the expected
        // list.
        auto root = std::make_unique<TWatcher>(nullptr, "root", nullptr);
        auto* a = new TWatcher(root.get(), "a", &journal);
        auto* b = new TWatcher(root.get(), "b", &journal);
        auto* c = new TWatcher(a, "c", &journal);  // owned by a: freed with a
        (void)b;
        (void)c;
        EXPECT_EQ(root->ComponentCount(), 2);
        EXPECT_EQ(a->ComponentCount(), 1);
    }
    // b goes first, then a, which frees c once its own destructor has begun.
    std::vector<std::string> destroyed;
    // Keeps the destructor entries. The components here have no names, so a notification would
    // read like {"a", "?"} and fail the comparison.
    for (const Event& e : journal)
        if (e.receiver == e.component) destroyed.push_back(e.receiver);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"b", "a", "c"}));
}

// Deleting an owned component directly is allowed: its destructor has to leave the owner's list,
// or the root would free it a second time at the end of the test.
TEST(Ownership, FreeingAnOwnedComponentTakesItOutOfItsOwner) {
    TComponent root(nullptr);
    auto* a = new TComponent(&root);
    auto* b = new TComponent(&root);
    a->SetName("A");
    b->SetName("B");
    // The lookup ignores case: "a" finds the component named "A".
    EXPECT_EQ(root.FindComponent("a"), a);
    delete a;
    EXPECT_EQ(root.ComponentCount(), 1);
    EXPECT_EQ(root.Components(0), b);
    EXPECT_EQ(root.FindComponent("A"), nullptr);
    // Indexes close up after a removal: b moves from 1 to 0, and index 1, now equal to the count,
    // raises an error.
    EXPECT_EQ(b->ComponentIndex(), 0);
    EXPECT_THROW(root.Components(1), EComponentError);
}

TEST(Ownership, MovingToAnotherOwner) {
    TComponent first(nullptr), second(nullptr);
    auto* c = new TComponent(&first);
    // Inserting into a new owner also takes the component out of the old one. If both lists kept
    // it, both owners would free it.
    second.InsertComponent(c);
    EXPECT_EQ(c->Owner(), &second);
    EXPECT_EQ(first.ComponentCount(), 0);
    EXPECT_EQ(second.ComponentCount(), 1);
}

TEST(Notifications, OwnerAndSiblingsHearInsertsAndRemovals) {
    // Declared before the watchers, so it is destroyed after them and their destructors still have
    // a journal to write to.
    std::vector<Event> journal;
    TWatcher root(nullptr, "root", &journal);
    auto* a = new TWatcher(&root, "a", &journal);
    a->SetName("A");
    // Drops what creating and naming a has logged, so the next comparison sees b's events alone.
    journal.clear();
    auto* b = new TWatcher(&root, "b", nullptr);
    b->SetName("B");
    // The insert is told while b is being made, before its name: "?".
    EXPECT_EQ(journal, (std::vector<Event>{{"root", "?", TOperation::opInsert}, {"a", "?", TOperation::opInsert}}));
    journal.clear();
    delete b;
    // The name is still readable when the removal is announced, so the entries say "B" and not
    // "?". The owner is told before the sibling.
    EXPECT_EQ(journal, (std::vector<Event>{{"root", "B", TOperation::opRemove}, {"a", "B", TOperation::opRemove}}));
}

TEST(Notifications, FreeNotificationReachesAcrossOwners) {
    std::vector<Event> journal;
    TWatcher left(nullptr, "left", &journal);
    TWatcher right(nullptr, "right", &journal);
    auto* watcher = new TWatcher(&left, "watcher", &journal);
    auto* target = new TWatcher(&right, "target", nullptr);
    target->SetName("Target");
    watcher->watched = target;
    // The two components have different owners, so without this request the watcher would not be
    // among those told, and `watched` would be left dangling.
    target->FreeNotification(watcher);
    journal.clear();
    delete target;
    EXPECT_EQ(watcher->watched, nullptr);
    // Searches for one entry instead of comparing the whole journal, because the target's owner,
    // right, logs the removal as well.
    EXPECT_NE(std::find(journal.begin(), journal.end(), Event{"watcher", "Target", TOperation::opRemove}), journal.end());
    // The link is gone both ways: freeing the watcher now tells nobody about the old target.
    journal.clear();
    delete watcher;
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(), [](const Event& e) { return e.component == "Target"; }), 0);
}

// Destroying() is called on its own here, with nothing freed yet, so the flag must travel down
// through the owner lists: from root to a, and from a to b.
TEST(Notifications, DestroyingMarksTheWholeSubtree) {
    TComponent root(nullptr);
    auto* a = new TComponent(&root);
    auto* b = new TComponent(a);
    root.Destroying();
    EXPECT_TRUE(root.ComponentState().Contains(TComponentStateFlag::csDestroying));
    EXPECT_TRUE(a->ComponentState().Contains(TComponentStateFlag::csDestroying));
    EXPECT_TRUE(b->ComponentState().Contains(TComponentStateFlag::csDestroying));
}

TEST(Names, MustBeIdentifiersAndUniqueUnderTheOwner) {
    TComponent root(nullptr);
    auto* a = new TComponent(&root);
    auto* b = new TComponent(&root);
    a->SetName("Image1");
    struct Case {
        const char* name;
        bool ok;
    };
    // The cases run in order on the same component b, which ends its valid names with the empty
    // one. "image1" is refused because it clashes with a's "Image1" when case is ignored.
    const Case cases[] = {{"Timer1", true}, {"_x9", true}, {"", true}, {"1abc", false}, {"a b", false},
                          {"image1", false}, {"Image1", false}, {"Über", false}};
    for (const Case& c : cases) {
        if (c.ok) {
            EXPECT_NO_THROW(b->SetName(c.name)) << c.name;
        } else {
            EXPECT_THROW(b->SetName(c.name), EComponentError) << c.name;
        }
    }
    a->SetName("Image1");  // its own name again is fine
}

// A persistent that knows how to take a TBrush's colour, and nothing else.
class TSwatch : public TPersistent {
public:
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }
    // Null is tested before the source is asked for its class. Null and any source that is not a
    // brush go to the base class, which raises the conversion error.
    void Assign(const TPersistent* source) override {
        if (source && source->InheritsFrom(TBrush::StaticClass())) {
            color = static_cast<const TBrush*>(source)->Color();
            return;
        }
        TPersistent::Assign(source);
    }
    TColor color = clNone;
};

TClass TSwatch::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TSwatch, TPersistent>("TSwatch").Build();
    return &info;
}

TEST(Assign, CannotAssignNamesBothClasses) {
    TSwatch swatch;
    TBrush brush;
    brush.SetColor(clTeal);
    swatch.Assign(&brush);
    EXPECT_EQ(swatch.color, clTeal);

    TPen pen;
    struct Case {
        TPersistent* dest;
        const TPersistent* source;
        const char* message;
    };
    // The message names the source first and then the destination, and a null source is written as
    // "nil". The third row goes through the pen's own Assign.
    const Case cases[] = {
        {&swatch, &pen, "Cannot assign a TPen to a TSwatch"},
        {&swatch, nullptr, "Cannot assign a nil to a TSwatch"},
        {&pen, &swatch, "Cannot assign a TSwatch to a TPen"},
    };
    for (const Case& c : cases) {
        try {
            c.dest->Assign(c.source);
            ADD_FAILURE() << c.message;
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // The two refused assignments to the swatch must leave the colour taken from the brush.
    EXPECT_EQ(swatch.color, clTeal);
}

}  // namespace
}  // namespace vcl::test
