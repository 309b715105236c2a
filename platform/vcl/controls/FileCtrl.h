#pragma once
// TFileListBox: a list box of the names in a folder that match a mask and a set of file kinds,
// kept in the file list's sorted order (FileList.h). Setting Directory enters the folder, lists
// it and leaves the process there; the list is filled once and not again unless Mask, FileType
// or Directory change afterwards.
#include <string>

#include "platform/vcl/core/FileList.h"
#include "platform/vcl/controls/StdCtrls.h"

namespace vcl {

class TFileListBox : public TCustomListBox {
public:
    explicit TFileListBox(TComponent* owner);
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    const std::string& Mask() const { return mask_; }
    void SetMask(const std::string& mask);
    TFileType FileType() const { return fileType_; }
    void SetFileType(TFileType types);
    // The list folder: the current directory as the system reported it once inside (before the
    // first listing, the current directory when the list was created).
    const std::string& Directory() const { return directory_; }
    // Nothing happens for an empty path or one equal (ignoring case) to FileName. A folder that
    // can't be entered raises kernel::EInOutError and changes nothing.
    void SetDirectory(const std::string& path);

    // The list, filled from the list folder first if it never was.
    TStrings* Items() const override;
    int Count() const override;
    void SetItemIndex(int index) override;
    // The selected entry's full path ('/' between folder and entry); empty with none selected.
    std::string FileName() const;

private:
    void Fill() const;

    std::string mask_ = "*.*";
    TFileType fileType_{TFileAttr::ftNormal};
    std::string directory_;
    mutable bool filled_ = false;
};

}  // namespace vcl
