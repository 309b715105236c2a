// TApplication: forms, the event loop, the standard error box.
#include <cctype>

#include "platform/base/ScopeExit.h"
#include "platform/kernel/Paths.h"
#include "platform/user/Desktop.h"
#include "platform/user/User.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/core/FormReader.h"
#include "platform/vcl/forms/Forms.h"

namespace vcl {

namespace {
// The newest application object; each one remembers its predecessor in previous_, forming a stack.
TApplication* g_current = nullptr;

constexpr const char* kAppWindowClass = "TApplication";

std::intptr_t AppWndProc(user::HWND hwnd, user::UINT msg, user::WPARAM wParam, user::LPARAM lParam) {
    return user::DefWindowProc(hwnd, msg, wParam, lParam);
}

// Dispatches one message; what a handler throws goes to the application's error box, so the
// loop goes on.
void DispatchOrReport(TApplication& app, const user::MSG& msg) {
    CallReportingErrors(&app, [&] {
        user::TranslateMessage(&msg);
        user::DispatchMessage(&msg);
    });
}
}  // namespace

TClass TApplication::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TApplication, TComponent>("TApplication")
                                       .Property("Title", &TApplication::Title, &TApplication::SetTitle)
                                       .Build();
    return &info;
}

// The installed error handler captures this object, so the destructor must put the earlier one
// back. Nested applications have to be destroyed in reverse order of creation, because each
// restores what it found.
TApplication::TApplication(TComponent* owner) : TComponent(owner), previous_(g_current) {
    g_current = this;
    previousErrorHandler_ = SetEventErrorHandler([this](TObject* sender) { HandleException(sender); });
    RegisterStandardClasses();
}

// All owned forms get DoDestroy, newest first, before DestroyComponents starts. The error handler
// and g_current are restored last, so errors reported during the teardown still come to this
// object.
TApplication::~TApplication() {
    Destroying();
    for (int i = ComponentCount() - 1; i >= 0; --i)
        if (Components(i)->InheritsFrom(TCustomForm::StaticClass())) static_cast<TCustomForm*>(Components(i))->DoDestroy();
    DestroyComponents();
    mainForm_ = nullptr;
    if (handle_ && user::CurrentDesktopOrNull() && user::IsWindow(handle_)) user::DestroyWindow(handle_);
    SetEventErrorHandler(std::move(previousErrorHandler_));
    g_current = previous_;
}

TApplication& TApplication::Current() {
    if (!g_current) throw base::Exception("There is no application object");
    return *g_current;
}

TApplication* TApplication::CurrentOrNull() { return g_current; }

void TApplication::Initialize() {}

// Creates the window on first demand, and again if the earlier one no longer exists. The class is
// registered only once, even with several application objects.
user::HWND TApplication::Handle() {
    if (handle_ && user::IsWindow(handle_)) return handle_;
    user::WNDCLASS existing;
    if (!user::GetClassInfo(kAppWindowClass, &existing)) {
        user::WNDCLASS wc;
        wc.lpfnWndProc = &AppWndProc;
        wc.lpszClassName = kAppWindowClass;
        user::RegisterClass(wc);
    }
    handle_ = user::CreateWindowEx(0, kAppWindowClass, Title().c_str(), user::WS_POPUP, 0, 0, 0, 0, nullptr, 0, nullptr);
    return handle_;
}

std::string TApplication::Title() const {
    if (!title_.empty()) return title_;
    return ErrorBoxCaption(kernel::GetModuleFileName());
}

// Creates a component owned by the application and, for a form, loads its description. The
// caller's reference is set before the description is read and before DoCreate, so code run by
// either can already use it.
void TApplication::CreateFormImpl(TClass formClass, TComponent*& made,
                                  const std::function<void(TComponent*)>& setReference) {
    made = formClass->Create(this);
    setReference(made);
    {
        // A form whose description cannot be read is not kept half-made.
        base::ScopeExit discard([&] {
            // On failure the reference is cleared before the object is deleted, so it does not
            // dangle meanwhile; the exception then passes on to the caller.
            setReference(nullptr);
            delete made;
            made = nullptr;
        });
        if (made->InheritsFrom(TCustomForm::StaticClass())) {
            if (const std::string* text = FindFormDescription(formClass)) ReadComponentFromText(*text, made);
        }
        // From here on an exception, such as one from DoCreate, leaves the component and its
        // reference in place.
        discard.Release();
    }
    if (!made->InheritsFrom(TCustomForm::StaticClass())) return;
    auto* form = static_cast<TCustomForm*>(made);
    // The first form is the main form from before its OnCreate on, so closing it there ends the run.
    if (!mainForm_) {
        mainForm_ = form;
        // Creates the main form's window ahead of DoCreate.
        form->HandleNeeded();
    }
    form->DoCreate();
}

// An error while showing the main form is reported and the loop still starts. If Terminate was
// called while the forms were being created, neither happens.
void TApplication::Run() {
    if (mainForm_ && ShowMainForm && !terminated_) CallReportingErrors(this, [this] { mainForm_->Show(); });
    while (!terminated_) HandleMessage();
}

bool TApplication::HandleMessage() {
    user::MSG msg;
    // Waits for a message; false means WM_QUIT was taken from the queue.
    if (!user::GetMessage(&msg, nullptr, 0, 0)) {
        terminated_ = true;
        return false;
    }
    DispatchOrReport(*this, msg);
    return true;
}

// Handles what is queued and returns without waiting, for use inside long work. Handlers may run
// nested within the caller.
void TApplication::ProcessMessages() {
    user::MSG msg;
    while (user::PeekMessage(&msg, nullptr, 0, 0, user::PM_REMOVE)) {
        if (msg.message == user::WM_QUIT) {
            // Peeking has removed WM_QUIT from the queue, so the flag must carry the news to Run,
            // which would otherwise wait for further messages.
            terminated_ = true;
            break;
        }
        DispatchOrReport(*this, msg);
    }
}

// The flag stops Run after the current message; the posted quit message wakes a loop that is
// waiting in GetMessage. A second call posts nothing.
void TApplication::Terminate() {
    if (terminated_) return;
    terminated_ = true;
    if (user::CurrentDesktopOrNull()) user::PostQuitMessage(0);
}

// Meant to be called inside a catch block: it rethrows the current exception to sort it by type,
// and does nothing when there is none. EAbort ends silently. An assigned OnException replaces the
// error box.
void TApplication::HandleException(TObject* sender) {
    std::exception_ptr current = std::current_exception();
    if (!current) return;
    try {
        std::rethrow_exception(current);
    } catch (const base::EAbort&) {
        return;
    } catch (const std::exception& e) {
        // A failed allocation is the platform's out-of-memory error, however the library put it.
        const base::EOutOfMemory outOfMemory;
        const std::exception& shown = base::IsAllocationFailure(e) ? outOfMemory : e;
        if (OnException) OnException(sender, shown);
        else ShowException(shown);
    } catch (...) {
        std::runtime_error unknown("Unknown exception");
        if (OnException) OnException(sender, unknown);
        else ShowException(unknown);
    }
}

void TApplication::ShowException(const std::exception& e) {
    ++errorBoxes_;
    // The box belongs to the main form only while that is visible; otherwise the application's own
    // window is the owner.
    user::HWND owner = nullptr;
    if (mainForm_ && mainForm_->HandleAllocated() && user::IsWindowVisible(mainForm_->HandleOrNull()))
        owner = mainForm_->HandleOrNull();
    else
        owner = Handle();
    user::MessageBox(owner, ErrorBoxText(e.what()), Title(), user::MB_OK | user::MB_ICONERROR);
}

// "C:\TOOLS\MYTOOL.EXE" becomes "MYTOOL.EXE", then "MYTOOL", then "Mytool". The cut is at the
// first dot, so "My.App.exe" gives "My"; the first character keeps its case.
std::string TApplication::ErrorBoxCaption(const std::string& exeFileName) {
    std::string name = kernel::ExtractFileName(exeFileName);
    if (auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    for (std::size_t i = 1; i < name.size(); ++i) name[i] = char(std::tolower(static_cast<unsigned char>(name[i])));
    return name;
}

std::string TApplication::ErrorBoxText(const std::string& message) {
    // Adds a period when the last byte sorts after '.', which covers letters and digits; '!' and
    // ')' sort before it and stay as they are. The unsigned casts make bytes above 127 count as
    // letters do.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.')) return message + ".";
    return message;
}

void TApplication::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // Prevents a dangling pointer when the main form is freed early; the next form created then
    // becomes the main form.
    if (operation == TOperation::opRemove && component == mainForm_) mainForm_ = nullptr;
}

}  // namespace vcl
