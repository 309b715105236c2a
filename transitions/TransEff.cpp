/*
 * Holds the default behaviour and shared state of transition effects, and the two-way link between
 * an effect and its list. Concrete effects override the small virtual answers, which a run
 * consults to choose its images, work bitmap and passes; the base drawing operation throws.
 * Disabling or destroying an effect goes through DiscardPreparation, which gives up the images,
 * the process-wide prepared flag and the render window. AddTransition and RemoveTransition change
 * both sides of the list link together.
 */
#include "transitions/TransEff.h"

#include <algorithm>

#include "capture/ScreenFormat.h"
#include "platform/user/User.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/graphics/Graphics.h"
#include "platform/vcl/core/FormReader.h"
#include "transitions/RenderWindow.h"

namespace transitions {

// Read by IsDisabled, so it overrides an effect's own enabled flag without changing it. Setting it
// discards nothing by itself; RunTransition looks again and drops a preparation that is no longer
// active.
bool TransitionsDisabled = false;
bool TransitionPrepared = false;

// ---- TTEPass2OptionsType ----

vcl::TClass TTEPass2OptionsType::StaticClass() {
    // Built on the first call and static, so the returned pointer stays valid.
    static const vcl::TClassInfo info = vcl::ClassInfoBuilder<TTEPass2OptionsType, vcl::TPersistent>("TTEPass2OptionsType")
                                            .Property("DistributedTime", &TTEPass2OptionsType::DistributedTime, &TTEPass2OptionsType::DistributedTime)
                                            .Property("Reversed", &TTEPass2OptionsType::Reversed, &TTEPass2OptionsType::Reversed)
                                            .Property("UseSolidColor", &TTEPass2OptionsType::UseSolidColor, &TTEPass2OptionsType::UseSolidColor)
                                            .Color("SolidColor", &TTEPass2OptionsType::SolidColor, &TTEPass2OptionsType::SolidColor)
                                            .Build();
    return &info;
}

void TTEPass2OptionsType::Assign(const vcl::TPersistent* source) {
    if (auto* other = dynamic_cast<const TTEPass2OptionsType*>(source)) {
        DistributedTime = other->DistributedTime;
        Reversed = other->Reversed;
        UseSolidColor = other->UseSolidColor;
        SolidColor = other->SolidColor;
        return;
    }
    vcl::TPersistent::Assign(source);
}

// ---- TTransitionEffect ----

TTransitionEffect::TTransitionEffect(vcl::TComponent* owner)
    : vcl::TComponent(owner), AbortChrono(std::make_unique<effects::TTEChrono>()),
      pass2Options_(std::make_unique<TTEPass2OptionsType>()) {}

TTransitionEffect::~TTransitionEffect() {
    // Leaving the list comes first, so it keeps no pointer to an effect being torn down. The
    // list's destructor also depends on this: its loop ends because each deletion shortens the
    // vector.
    SetTransitionList(nullptr);
    AbortChrono.reset();
    DiscardPreparation();
    // Only a render window frees the region; without one it would be lost.
    if (WindowRegion) gdi::DeleteObject(WindowRegion);
    pass2Options_.reset();
}

vcl::TClass TTransitionEffect::StaticClass() {
    using T = TTransitionEffect;
    // The PassSetting names stand in the order of the enum values 0, 1 and 2. Pass2Options has no
    // setter because its object is made in the constructor and changed in place. Enabled is
    // written through SetEnabled, so storing False also discards a preparation.
    static const vcl::TClassInfo info =
        vcl::ClassInfoBuilder<T, vcl::TComponent>("TTransitionEffect")
            .Property("AbortOnClick", &T::AbortOnClick, &T::AbortOnClick)
            .Property("AbortOnEscape", &T::AbortOnEscape, &T::AbortOnEscape)
            .Property("Enabled", &T::Enabled, &T::SetEnabled)
            .Property("FlickerFreeWhenDisabled", &T::FlickerFreeWhenDisabled, &T::FlickerFreeWhenDisabled)
            .Property("Pass2Options", &T::Pass2OptionsObject)
            .Enum("PassSetting", "TTEPassSettingType", {"teOnePass", "teTwoPasses", "tePaletteDependent"}, &T::PassSetting,
                  &T::PassSetting)
            .Event("OnAbortQuery", &T::OnAbortQuery)
            .Event("OnAfterTransition", &T::OnAfterTransition)
            .Event("OnBeforeTransition", &T::OnBeforeTransition)
            .Event("OnStartTransition", &T::OnStartTransition)
            .Event("OnEndTransition", &T::OnEndTransition)
            .Build();
    return &info;
}

// The codes pair up as opposites: 1-2, 3-4, 5-8, 6-7 and 9-10, so applying this twice gives the
// first code back. Others, such as 0, are returned unchanged. The result is not tested against
// AllowedDirections.
std::uint8_t TTransitionEffect::ReversedDirection() {
    switch (direction_) {
        case 1: return 2;
        case 2: return 1;
        case 3: return 4;
        case 4: return 3;
        case 5: return 8;
        case 8: return 5;
        case 6: return 7;
        case 7: return 6;
        case 9: return 10;
        case 10: return 9;
        default: return direction_;
    }
}

// An effect that does not override this fails in its first rendered pass; the scope guards in
// RunTransition still clean up before the error reaches the caller.
void TTransitionEffect::RenderTransition(TTETransitionData&) { throw EAbstractError(); }
int TTransitionEffect::AdjustBitmapWidth(int width) { return width; }
TTEPixelFormat TTransitionEffect::GetPixelFormat() { return capture::ScreenPixelFormat(false); }
bool TTransitionEffect::NeedDstImage() { return true; }
bool TTransitionEffect::NeedSrcImage() { return true; }
bool TTransitionEffect::CanPaintSrcImage() { return true; }
// False means a pass gets a null work bitmap. When an override returns true, WorkOnSrcImage,
// together with NeedSrcImage, chooses between composing in the before image and a separate bitmap
// owned by the run.
bool TTransitionEffect::NeedWorkBitmap() { return false; }
bool TTransitionEffect::WorkOnSrcImage() { return false; }
std::string TTransitionEffect::GetDescription() const { return ClassName(); }
std::string TTransitionEffect::GetEditorClassName() const { return "TTransitionEffectEditor"; }
// If overridden to return false, a two-pass run copies the intermediate image straight to its
// target instead of rendering pass one, and OnStartTransition waits until the second pass.
bool TTransitionEffect::AnimateFirstPass() { return true; }

void TTransitionEffect::Assign(const vcl::TPersistent* source) {
    auto* other = dynamic_cast<const TTransitionEffect*>(source);
    if (!other) {
        vcl::TComponent::Assign(source);
        return;
    }
    // Only settings are taken over: event handlers, list membership and captured images stay this
    // effect's own.
    milliseconds_ = other->milliseconds_;
    pass2Options_->Assign(other->pass2Options_.get());
    PassSetting = other->PassSetting;
    ForceWindowCapture = other->ForceWindowCapture;
    AssumeObscured = other->AssumeObscured;
    ForceScreenCapture = other->ForceScreenCapture;
    ClientCoordinates = other->ClientCoordinates;
    // The setter matters here: copying from a disabled effect also discards what this one had
    // prepared.
    SetEnabled(other->enabled_);
    FlickerFreeWhenDisabled = other->FlickerFreeWhenDisabled;
    // AllowedDirections is this effect's, not the source's; a code it does not accept leaves the
    // current direction in place.
    if (other->direction_ <= 15 && (AllowedDirections >> other->direction_ & 1)) SetDirection(other->direction_);
    Reversed = other->Reversed;
    AbortOnClick = other->AbortOnClick;
    AbortOnEscape = other->AbortOnEscape;
}

vcl::TComponent* TTransitionEffect::GetParentComponent() const {
    return transitionList_ ? transitionList_ : vcl::TComponent::GetParentComponent();
}

void TTransitionEffect::SetParentComponent(vcl::TComponent* value) {
    // During loading the link is made by ReadState, from the reader's parent.
    if (ComponentState().Contains(vcl::TComponentStateFlag::csLoading)) return;
    if (auto* list = dynamic_cast<TTransitionList*>(value)) SetTransitionList(list);
}

void TTransitionEffect::ReadState(vcl::TReader& reader) {
    vcl::TComponent::ReadState(reader);
    if (auto* list = dynamic_cast<TTransitionList*>(reader.Parent())) SetTransitionList(list);
}

void TTransitionEffect::SetName(const std::string& name) {
    vcl::TComponent::SetName(name);
    // Sent after the base call, so an editor that reads the effect passed along finds its new
    // name.
    if (transitionList_ && transitionList_->Editor)
        transitionList_->Editor->Perform(0xB215, reinterpret_cast<std::uintptr_t>(this), 0);
}

void TTransitionEffect::DiscardPreparation() {
    // TransitionPrepared is shared by the process, so only the effect that is prepared may clear
    // it; an idle effect doing so would release another one's claim. The render window is removed
    // in either case.
    if (Prepared) {
        SrcImage.reset();
        Pass2Image.reset();
        DstImage.reset();
        Prepared = false;
        TransitionPrepared = false;
    }
    DestroyRenderWindow();
}

bool TTransitionEffect::IsDisabled() const { return !enabled_ || TransitionsDisabled; }
// A disabled effect with FlickerFreeWhenDisabled still counts as active: its run shows the new
// look in a single copy, without animation.
bool TTransitionEffect::IsActive() const { return !(IsDisabled() && !FlickerFreeWhenDisabled); }

int TTransitionEffect::PassCount() const {
    switch (PassSetting) {
        case teOnePass: return 1;
        case teTwoPasses: return 2;
        case tePaletteDependent: return capture::ScreenIsPaletted(false) ? 2 : 1;
    }
    // Reached only by a value outside the enum, which counts as one pass.
    return 1;
}

bool TTransitionEffect::EffectiveReversed() {
    // Inverts the first pass alone, and only if it is animated. With the option on and Reversed
    // false, pass one gets true; once the run sets SecondPass, the answer is false.
    if (pass2Options_->Reversed && PassCount() == 2 && AnimateFirstPass() && !SecondPass) return !Reversed;
    return Reversed;
}

void TTransitionEffect::SetDirection(std::uint8_t value) {
    // The bound keeps the code within the 16-bit mask, and a refused code is silently ignored.
    // With AllowedDirections 6 (binary 110), codes 1 and 2 are stored, while 0 and 3 change
    // nothing.
    if (value <= 15 && (AllowedDirections >> value & 1)) direction_ = value;
}

void TTransitionEffect::SetTransitionList(TTransitionList* list) {
    // Without this return, setting the same list again would move the effect to its end. Removal
    // must precede adding, since it clears transitionList_ and adding sets it.
    if (list == transitionList_) return;
    if (transitionList_) transitionList_->RemoveTransition(this);
    if (list) list->AddTransition(this);
}

void TTransitionEffect::SetEnabled(bool value) {
    if (value == enabled_) return;
    enabled_ = value;
    if (!value) DiscardPreparation();
}

void TTransitionEffect::Notification(vcl::TComponent* component, vcl::TOperation operation) {
    vcl::TComponent::Notification(component, operation);
    // The render window's owner control may free it before we do.
    if (operation == vcl::TOperation::opRemove && component == RenderWindow) {
        // RunPasses tests this pointer and returns on null, so it does not touch the freed window.
        // The images and Prepared stay until DiscardPreparation.
        RenderWindow = nullptr;
        RenderWindowCreated = false;
    }
}

// ---- TTransitionList ----

TTransitionList::TTransitionList(vcl::TComponent* owner) : vcl::TComponent(owner) {}

TTransitionList::~TTransitionList() {
    // Each effect takes itself out of the list as it goes.
    while (!transitions_.empty()) delete transitions_.back();
}

vcl::TClass TTransitionList::StaticClass() {
    static const vcl::TClassInfo info = vcl::ClassInfoBuilder<TTransitionList, vcl::TComponent>("TTransitionList").Build();
    return &info;
}

void TTransitionList::GetChildren(const vcl::TGetChildProc& proc, vcl::TComponent* root) {
    // Effects are reported in list order, and those owned by a component other than root are
    // passed over.
    for (TTransitionEffect* effect : transitions_)
        if (effect->Owner() == root) proc(effect);
}

void TTransitionList::Notification(vcl::TComponent* component, vcl::TOperation operation) {
    vcl::TComponent::Notification(component, operation);
    if (operation == vcl::TOperation::opRemove)
        if (auto* effect = dynamic_cast<TTransitionEffect*>(component)) RemoveTransition(effect);
}

void TTransitionList::AddTransition(TTransitionEffect* effect) {
    // Makes no check for duplicates: SetTransitionList has already returned for the same list and
    // taken the effect out of a former one.
    transitions_.push_back(effect);
    effect->transitionList_ = this;
}

void TTransitionList::RemoveTransition(TTransitionEffect* effect) {
    auto it = std::find(transitions_.begin(), transitions_.end(), effect);
    // An effect not held here keeps its link, which may belong to another list, and a repeated
    // removal does nothing.
    if (it == transitions_.end()) return;
    transitions_.erase(it);
    effect->transitionList_ = nullptr;
}

}  // namespace transitions
