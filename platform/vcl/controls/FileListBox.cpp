/*
 * Lists the files of a folder that match a mask and a set of kinds, putting off the folder read
 * until the entries are first needed. Items, Count and SetItemIndex fill the list on first use,
 * while SetMask and SetFileType list again only once it has been filled. SetDirectory lists at
 * once, which also counts as the first fill.
 */
#include "platform/kernel/Directory.h"
#include "platform/vcl/core/ClassBuilder.h"
#include "platform/vcl/controls/FileCtrl.h"

namespace vcl {

namespace {
constexpr std::initializer_list<const char*> kFileAttrNames = {"ftReadOnly", "ftHidden", "ftSystem", "ftVolumeID",
                                                                "ftDirectory", "ftArchive", "ftNormal"};
}

TClass TFileListBox::StaticClass() {
    static const TClassInfo info = ClassInfoBuilder<TFileListBox, TCustomListBox>("TFileListBox")
                                       .Property("Mask", &TFileListBox::Mask, &TFileListBox::SetMask)
                                       .Set("FileType", "TFileType", kFileAttrNames, &TFileListBox::FileType, &TFileListBox::SetFileType)
                                       .Property("Directory", &TFileListBox::Directory, &TFileListBox::SetDirectory)
                                       .Build();
    return &info;
}

TFileListBox::TFileListBox(TComponent* owner) : TCustomListBox(owner), directory_(kernel::GetCurrentDirectory()) {
    width_ = 145;
}

// filled_ is set before the listing starts, so a call to Items made during the fill doesn't begin
// a second one.
void TFileListBox::Fill() const {
    auto* self = const_cast<TFileListBox*>(this);
    filled_ = true;
    FillFileList(directory_, mask_, fileType_, self->ItemList());
}

void TFileListBox::SetMask(const std::string& mask) {
    if (mask == mask_) return;
    mask_ = mask;
    if (filled_) Fill();
}

void TFileListBox::SetFileType(TFileType types) {
    if (types == fileType_) return;
    fileType_ = types;
    if (filled_) Fill();
}

void TFileListBox::SetDirectory(const std::string& path) {
    if (path.empty() || SameText(path, FileName())) return;
    // directory_ and filled_ are assigned after ListFolder returns, so both keep their old values
    // if it throws.
    directory_ = ListFolder(path, mask_, fileType_, ItemList());
    filled_ = true;
}

TStrings* TFileListBox::Items() const {
    if (!filled_) Fill();
    return TCustomListBox::Items();
}

int TFileListBox::Count() const { return Items()->Count(); }

void TFileListBox::SetItemIndex(int index) {
    if (!filled_) Fill();
    TCustomListBox::SetItemIndex(index);
}

std::string TFileListBox::FileName() const {
    int i = ItemIndex();
    if (i < 0) return {};
    // The inherited Items is used here because it skips the fill check.
    return FileListPath(directory_, TCustomListBox::Items()->Get(i));
}

}  // namespace vcl
