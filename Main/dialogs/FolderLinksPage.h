#pragma once
// The links part of a properties page: the choice between a library's mount
// point and a folder chosen directly, the library and mount point boxes, the
// direct row with its folder chooser (on the library row's line: one of the
// two shows), Add and Delete and the list of links. The document type
// editor's page and the folder sheet's main page both hold one; their
// templates give these controls the ids below.
#include "Main/dialogs/FolderLinks.h"

class XDialog;

// The ids of the links part and of the grid group (default or custom path,
// the path and its condition): the document type editor's page and the
// folder sheet's main page give them to the same controls.
struct FolderPageIds {
    enum : int {
        kLinkList = 1002,
        kLinkAdd = 1017,
        kLinkDelete = 1018,
        kSelectFolder = 1020,
        kLibrary = 1030,
        kMountPoint = 1033,
        kMountCode = 1045,
        kGridWhere = 1046,
        kGridPath = 1048,
        kFolderId = 1050,
        kLinkCode = 1051,
        kFolderName = 1053,
        kLinkDirect = 1058,
        kGridDefault = 1083,
        kGridCustom = 1084,
        kLinkLibrary = 1096,
        kLabel1 = 1131,
        kLabel2 = 1132,
        kLabel3 = 1133,
    };
};

class FolderLinksPage : public FolderLinks, public FolderPageIds {
public:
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
