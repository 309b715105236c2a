#pragma once
// The transition framework's effect model. A transition effect is a non-visual component that
// animates the change of a control's look: it captures the area as it looks now, lets the
// application change the control, and then plays an animation from the old look to the new one
// inside a render window laid over the control. TTransitionEffect holds every field, default and
// virtual operation effects share; TTransitionList groups effects on a form and frees them.
//
// Invariants: at most one effect of the process is prepared at a time (TransitionPrepared); an
// effect's list knows the effect and the effect knows its list; the option object and the
// abort stopwatch live as long as the effect.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "capture/PixelFormat.h"
#include "effects/chrono/teChrono.h"
#include "platform/base/Geometry.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/core/Classes.h"
#include "platform/vcl/core/Colors.h"
#include "transitions/DirtyRects.h"
#include "transitions/TransitionData.h"

namespace vcl {
class TBitmap;
class TControl;
}  // namespace vcl

namespace transitions {

using base::RECT;
using capture::TTEPixelFormat;

class TTERenderWindow;
class TTransitionList;
class TTransitionEffect;

enum class TTEPassSettingType : std::uint8_t { teOnePass = 0, teTwoPasses = 1, tePaletteDependent = 2 };
using enum TTEPassSettingType;

using TTEAbortQueryEvent = vcl::TEvent<vcl::TObject*, TTransitionEffect*, bool&>;

// Options of the second pass of a two-pass run.
class TTEPass2OptionsType : public vcl::TPersistent {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    void Assign(const vcl::TPersistent* source) override;

    bool DistributedTime = false;  // each pass gets half of Milliseconds
    bool Reversed = false;         // the first pass runs with the direction inverted
    bool UseSolidColor = true;     // the intermediate image is a solid colour
    vcl::TColor SolidColor = vcl::clNone;  // clNone: the control's own colour
};

class TTransitionEffect : public vcl::TComponent {
public:
    explicit TTransitionEffect(vcl::TComponent* owner);
    ~TTransitionEffect() override;

    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    // ---- Virtual operations, in their fixed order ----
    virtual std::uint8_t ReversedDirection();
    // Draws one pass onto the render window and leaves it showing Data.DstImage. The base raises
    // the abstract-method error.
    virtual void RenderTransition(TTETransitionData& data);
    virtual int AdjustBitmapWidth(int width);
    virtual TTEPixelFormat GetPixelFormat();
    virtual bool NeedDstImage();
    virtual bool NeedSrcImage();
    virtual bool CanPaintSrcImage();
    virtual bool NeedWorkBitmap();
    virtual bool WorkOnSrcImage();
    // Class-level in spirit: design tools ask them; nothing in the running system does.
    virtual std::string GetDescription() const;
    virtual std::string GetEditorClassName() const;
    virtual bool AnimateFirstPass();

    // ---- Component behaviour ----
    void Assign(const vcl::TPersistent* source) override;
    bool HasParent() const override { return transitionList_ != nullptr; }
    vcl::TComponent* GetParentComponent() const override;
    void SetParentComponent(vcl::TComponent* value) override;
    void ReadState(vcl::TReader& reader) override;
    void SetName(const std::string& name) override;

    // ---- Life cycle and services ----
    // Freezes `rect` of `control` under a render window (client coordinates, or window
    // coordinates when ClientCoordinates is false) and takes the old look, discarding an earlier
    // preparation first. False, with nothing made, when the effect is inactive, another effect
    // is prepared, or neither the control nor an ancestor has a visible window.
    bool PrepareTransition(vcl::TControl* control, const RECT& rect);
    // Takes the new look, plays the passes in the render window and hands the screen back to the
    // control. Whatever happens the effect ends idle (no render window, the parent's style back,
    // the caret shown) and OnAfterTransition fires; errors then go on to the caller. Without a
    // preparation, or inactive, only OnBeforeTransition and OnAfterTransition fire.
    void RunTransition();
    // Places the render window for PrepareTransition; returns RenderWindowCreated.
    bool CreateRenderWindow(vcl::TControl* control, const RECT& rect);
    // Whether a screen copy of ScreenRect might not show Control as it is.
    bool ControlObscured();
    // The intermediate image of a two-pass run: a solid colour or a fresh painting of Control.
    void CreatePass2Image();
    // Frees the three images and clears the prepared flags when prepared; always removes the
    // render window.
    void DiscardPreparation();
    // Copies the composed frame (FrameBitmap) onto the render window: UpdateRect (empty = all)
    // or, with full, the whole frame.
    void UpdateRenderWindow(bool full);
    // The one way pixels reach the render window: `areas` of `source` copied to the same places,
    // through the render palette, with `excluded` (unless empty) left out. The window's DC gets
    // back the palette and clip it had.
    void CopyToRenderWindow(gdi::HDC source, std::span<const RECT> areas, const RECT& excluded = {});
    // Looks for an abort (a click on the render window, Esc, OnAbortQuery), at most every
    // AbortCheckInterval ms when throttled.
    void CheckAbort(bool throttled);
    // Removes the render window, restoring its parent's style and alignment.
    void DestroyRenderWindow();

    bool IsDisabled() const;
    bool IsActive() const;
    int PassCount() const;
    bool EffectiveReversed();

    std::uint8_t Direction() const { return direction_; }
    void SetDirection(std::uint8_t value);
    TTransitionList* TransitionList() const { return transitionList_; }
    void SetTransitionList(TTransitionList* list);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    std::int32_t Milliseconds() const { return milliseconds_; }
    void SetMilliseconds(std::int32_t value) { milliseconds_ = value; }
    TTEPass2OptionsType& Pass2Options() const { return *pass2Options_; }
    TTEPass2OptionsType* Pass2OptionsObject() const { return pass2Options_.get(); }
    static std::string Version() { return "Version 3.3"; }

    // ---- Fields the framework and the effects share (their order is the record's) ----
    bool Aborted = false;
    bool Executing = false;
    bool RenderWindowCreated = false;
    bool Prepared = false;
    bool Reversed = false;
    bool ClientCoordinates = true;
    std::unique_ptr<vcl::TBitmap> SrcImage;
    std::unique_ptr<vcl::TBitmap> Pass2Image;
    std::unique_ptr<vcl::TBitmap> DstImage;
    vcl::TControl* Control = nullptr;
    RECT ControlRect{};
    RECT ScreenRect{};
    std::unique_ptr<effects::TTEChrono> AbortChrono;
    bool AbortOnClick = false;
    bool AbortOnEscape = false;
    bool FlickerFreeWhenDisabled = false;
    std::int32_t AbortCheckInterval = 300;
    TTEPassSettingType PassSetting = teOnePass;
    std::uint32_t SavedParentStyle = 0;
    TTEAbortQueryEvent OnAbortQuery;
    vcl::TNotifyEvent OnAfterTransition;
    vcl::TNotifyEvent OnBeforeTransition;
    vcl::TNotifyEvent OnStartTransition;
    vcl::TNotifyEvent OnEndTransition;
    bool UpdateEnabled = true;
    bool RectInClient = false;
    bool SecondPass = false;
    bool HasRegion = false;
    vcl::TBitmap* FrameBitmap = nullptr;  // not owned
    RECT ExcludedRect{};
    RECT UpdateRect{};
    RECT LastUpdateRect{};
    RECT LastExcludedRect{};
    TFCDirtyRects* DirtyRects = nullptr;  // not owned: the timed effect's, for one pass
    std::uint16_t AllowedDirections = 1;  // bit n: code n accepted
    TTERenderWindow* RenderWindow = nullptr;  // owned through its owner control; freed by DestroyRenderWindow
    bool ForceWindowCapture = false;
    bool AssumeObscured = false;
    bool ForceScreenCapture = false;
    gdi::HRGN WindowRegion = nullptr;

protected:
    void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

    // The work bitmap of a run: none, the before image itself, or one the run owns.
    struct TTEWorkBitmap {
        vcl::TBitmap* bitmap = nullptr;
        std::unique_ptr<vcl::TBitmap> owned;
    };
    // The before image when none was taken yet, and the work bitmap, before a run's first pass.
    void PrepareFrameImages(TTEWorkBitmap& work);

private:
    friend class TTransitionList;
    // A capture of Control over ControlRect (widened by AdjustBitmapWidth) as it looks now.
    std::unique_ptr<vcl::TBitmap> CaptureControlRect();
    // ScreenRect (widened by AdjustBitmapWidth) copied from the screen.
    std::unique_ptr<vcl::TBitmap> CaptureScreenArea();
    // The steps of a run between hiding the caret and the clean-up.
    void RunPasses();
    void RunOnePass();
    void RunTwoPasses();
    // One RenderTransition, timed for the abort checks.
    void RenderPass(TTETransitionData& data);
    // DstImage shown on the render window in one copy, through its own palette.
    void ShowDstImage();
    std::uint8_t direction_ = 0;
    TTransitionList* transitionList_ = nullptr;
    bool enabled_ = true;
    std::int32_t milliseconds_ = 0;
    std::unique_ptr<TTEPass2OptionsType> pass2Options_;
};

// An ordered group of effects on a form; frees them when it is destroyed.
class TTransitionList : public vcl::TComponent {
public:
    explicit TTransitionList(vcl::TComponent* owner);
    ~TTransitionList() override;

    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    int Count() const { return int(transitions_.size()); }
    TTransitionEffect* Transitions(int index) const { return transitions_.at(std::size_t(index)); }
    void GetChildren(const vcl::TGetChildProc& proc, vcl::TComponent* root) override;
    static std::string Version() { return "Version 3.3"; }

    vcl::TControl* Editor = nullptr;  // a design-time window; nothing here sets it

protected:
    void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

private:
    friend class TTransitionEffect;
    void AddTransition(TTransitionEffect* effect);
    void RemoveTransition(TTransitionEffect* effect);
    std::vector<TTransitionEffect*> transitions_;
};

// ---- Registration and the process-wide flags ----

// Appends the class once to RegisteredTransitions and registers it with the component library's
// class registry (in TControl's class group) so form descriptions can create it by name.
void RegisterTransitionEffect(vcl::TClass effectClass);
const std::vector<vcl::TClass>& RegisteredTransitions();

// The framework's start-up and shutdown, called by the program entry in dependency order:
// registers the list and the flicker-free cut and makes the shared FlickerFreeTransition; the
// shutdown frees it and forgets the registered classes.
void InitializeTransitions();
void FinalizeTransitions();

extern bool TransitionsDisabled;  // every effect counts as disabled
extern bool TransitionPrepared;   // one effect of the process is prepared

class EAbstractError : public base::Exception {
public:
    EAbstractError() : base::Exception("Abstract Error") {}
};

}  // namespace transitions
