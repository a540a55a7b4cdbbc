/*
 * Supplies the settings dialogs with an indicator's help text and with the pictures on their tabs.
 * load_outline_text reads the text from the Qt resources, leaves a copy in the temp folder and
 * returns it with uniform line ends. set_tab_images gets the shared picture form from
 * find_image_list_form, which makes it on the first call, and chooses each tab's picture by the
 * page caption.
 */
#include "chart/HelpTexts.h"

#include <QFile>
#include <QImage>

#include "platform/Dialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "platform/Pagers.h"

namespace chart {

std::string make_temp_folder() {
    std::string path = Trim(platform::base_folder() + "/Temp");
    while (!path.empty() && path.back() == '/') path.pop_back();
    if (!DirectoryExists(path) && !ForceDirectories(path)) ShowMessage("Create Temp 目錄 error !!");
    return path;
}

namespace {

// Changes only ASCII a to z; the bytes of multi-byte UTF-8 characters stay as they are.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The text with every line ended by CR LF.
std::string crlf_lines(const std::string& text) {
    std::string out;
    std::size_t start = 0;
    // "a\nb\r\n" gives "a\r\nb\r\n": a CR already there is not doubled, and a final line break
    // adds no empty line.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out += line + "\r\n";
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

}  // namespace

std::string load_outline_text(const std::string& tag) {
    // The tag becomes part of a resource path and of a file name, so it is checked before either
    // is built.
    if (!platform::is_safe_name(tag)) return "";
    QFile resource(QString::fromStdString(":/outline/" + upper(tag) + ".txt"));
    if (!resource.open(QIODevice::ReadOnly)) return "";
    const QByteArray bytes = resource.readAll();
    const std::string text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const std::string copy = make_temp_folder() + "/" + tag + ".~TXT";
    if (FileExists(copy)) DeleteFile(copy);
    platform::atomic_write(copy, text);
    return crlf_lines(text);
}

TfrmBSInsp_Parameter_ImageList::TfrmBSInsp_Parameter_ImageList(TComponent* owner) : TForm(owner) {
    setName("frmBSInsp_Parameter_ImageList");
    imagelist_Parameter = new TImageList(this);
    imagelist_Parameter->setName("imagelist_Parameter");
    for (int i = 0; i < 5; ++i) {
        QImage image(QString::fromStdString(":/images/param_" + std::to_string(i) + ".png"));
        // A picture that fails to load still takes its slot, so the ones after it keep their
        // indexes.
        if (image.isNull()) image = QImage(16, 16, QImage::Format_ARGB32);
        imagelist_Parameter->AddImage(image);
    }
}

TfrmBSInsp_Parameter_ImageList* find_image_list_form() {
    if (!Application) return nullptr;
    for (int i = 0; i < Application->ComponentCount(); ++i) {
        TComponent* c = Application->Components(i);
        if (c && c->ClassName() == "TfrmBSInsp_Parameter_ImageList")
            return static_cast<TfrmBSInsp_Parameter_ImageList*>(c);
    }
    // Owned by Application, the new form is among its components, where the next call's search
    // finds it.
    return new TfrmBSInsp_Parameter_ImageList(Application);
}

int tab_image_index(const std::string& caption) {
    // A caption's position is its image index, so this order must follow the param_ file numbers.
    static const char* captions[] = {"參數設定", "分析線形設定", "參考線設定", "符號顯示", "指標概述", "區間損益顯示"};
    for (int i = 0; i < 6; ++i)
        if (caption == captions[i]) return i;
    return -1;
}

void set_tab_images(TPageControl* pages) {
    TfrmBSInsp_Parameter_ImageList* form = find_image_list_form();
    if (!form || !pages) return;
    form->Hide();
    if (!form->imagelist_Parameter) return;
    pages->setImages(form->imagelist_Parameter);
    for (int i = 0; i < pages->PageCount(); ++i) {
        TTabSheet* page = pages->Pages(i);
        const int index = tab_image_index(page->Caption());
        if (index >= 0) page->setImageIndex(index);
    }
}

}  // namespace chart
