#pragma once
// The links part of a properties page: the choice between a library's mount
// point and a folder chosen directly, the library and mount point boxes, the
// direct row with its folder chooser (on the library row's line: one of the
// two shows), Add and Delete and the list of links. The document type
// editor's page and the folder sheet's main page both hold one; their
// templates give these controls the ids below.
#include "Main/dialogs/FolderLinks.h"

class XDialog;

class FolderLinksPage : public FolderLinks {
public:
    enum : int {
        kList = 1002,
        kAdd = 1017,
        kDelete = 1018,
        kSelectFolder = 1020,
        kLibrary = 1030,
        kMountPoint = 1033,
        kMountCode = 1045,
        kFolderId = 1050,
        kLinkCode = 1051,
        kFolderName = 1053,
        kDirect = 1058,
        kUseLibrary = 1096,
        kLabel1 = 1131,
        kLabel2 = 1132,
        kLabel3 = 1133,
    };

    // After Load: the list's columns, the libraries in their box (none
    // chosen) and the links in the list.
    void Show(XDialog& page) const;
    // The library row is chosen when neither is; the direct row moves onto
    // the library row's line; the chosen row shows.
    void SetUpRows(XDialog& page) const;
    // Library or direct links: shows that row's controls and names the labels.
    void ShowMode(XDialog& page) const;
    // The page's commands of the links part (frame: the window whose folder
    // chooser picks a direct link's folder); true when it was one.
    bool OnCommand(XDialog& page, BusHandle frame, int id, int code);

private:
    void LibraryChanged(XDialog& page) const;
    void MountPointChanged(XDialog& page) const;
    static void ChooseFolder(XDialog& page, BusHandle frame);
    void AddLink(XDialog& page);
    void DeleteLink(XDialog& page);
};
