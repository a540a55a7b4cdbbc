#pragma once
// The help text of each indicator (the settings dialogs' page "指標概述") and
// the tab pictures all settings dialogs share. The texts are UTF-8 Qt
// resources ":/outline/<TAG>.txt" named by the tag in upper case, so a tag
// in any letter case finds its text; each request also leaves a copy in
// <base>/Temp/<tag>.~TXT, rewritten every time.
#include <string>

#include "platform/Forms.h"

class TImageList;
class TPageControl;

namespace chart {

// <base>/Temp, created with its parents when missing (else the message
// "Create Temp 目錄 error !!"); the path either way.
std::string make_temp_folder();

// The help text (lines ended by CR LF), or "" for a tag without one.
std::string load_outline_text(const std::string& tag);

// The hidden form holding the five 16 x 16 tab pictures, in the order of
// the page captions "參數設定", "分析線形設定", "參考線設定", "符號顯示", "指標概述".
class TfrmBSInsp_Parameter_ImageList : public TForm {
    VCL_CLASS(TfrmBSInsp_Parameter_ImageList, TForm)
public:
    explicit TfrmBSInsp_Parameter_ImageList(TComponent* owner);
    TImageList* imagelist_Parameter;
};

// The application's one image-list form: the first the application owns,
// made (owned by the application) on first use.
TfrmBSInsp_Parameter_ImageList* find_image_list_form();

// The image index of a page caption (0 to 5), -1 for other captions.
int tab_image_index(const std::string& caption);
// Gives the pages the shared pictures by their captions; others keep theirs.
void set_tab_images(TPageControl* pages);

}  // namespace chart
