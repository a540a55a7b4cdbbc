/*
 * Builds an about window with the program version and the contact details of the service desk. The
 * constructor fills the labels from the settings, and show_Data may then replace some of them with
 * values from ini/note.ini, so the file wins over the settings. The window is freed when it
 * closes.
 */
#include "misc/TfrmNote.h"

#include "core/GVar.h"
#include "core/Helpers.h"
#include "platform/version.h"

namespace {

// Read at construction time, so a setting changed later doesn't reach a window that is already
// open.
std::string setting(const char* key) { return MyGVar::instance()->get(key); }

}  // namespace

TfrmNote::TfrmNote(TComponent* owner, TPanel* host, bool flag) : LumoraForm(owner, host, flag) {
    setName("frmNote");
    setCaption("關於 Vantoria");
    setBorderStyle(bsSingle);
    setBorderIcons(TBorderIcons() << biSystemMenu);
    setPosition(poMainFormCenter);
    setClientWidth(413);
    setClientHeight(357);
    Image1 = new TImage(this);
    Image1->setName("Image1");
    Image1->setParent(this);
    Image1->SetBounds(8, 1, 57, 57);
    Image1->setStretch(true);
    // Sets the common font, so a label that needs another one changes it after the call. The
    // negative Height gives the character height in pixels, not the height of the whole line.
    auto label = [this](const char* name, int left, int top, const std::string& caption) {
        auto* l = new TLabel(this);
        l->setName(name);
        l->setParent(this);
        l->setLeft(left);
        l->setTop(top);
        l->setCaption(caption);
        l->Font()->Name = "細明體";
        l->Font()->Height = -13;
        return l;
    };
    // This build's platform in place of the Windows list.
    Label5 = label("Label5", 72, 16, "證券線上交易軟體 (Linux)");
    Label5->Font()->Name = "Arial";
    Label5->Font()->Height = -12;
    Label5->Font()->Color = clBlue;
    Label1 = label("Label1", 204, 40, "版本 : ");
    lblVer = label("lblVer", 248, 40, std::string("Ver ") + platform::file_version());
    Label6 = label("Label6", 32, 65, "如果你有任何操作方面的問題, 請直接聯絡客服人員 : ");
    Label7 = label("Label7", 32, 90, "客服專線 : ");
    Label3 = label("Label3", 110, 90, setting("NOTE_SERVICE_TEL"));
    Label3->Font()->Name = "Arial";
    Label3->Font()->Height = -12;
    Label8 = label("Label8", 32, 115, "客服信箱 : " + setting("NOTE_SERVICE_EMAIL"));
    Label13 = label("Label13", 32, 140, "地    址 : " + setting("NOTE_SERVICE_ADDR"));
    Label14 = label("Label14", 32, 165, "代 表 號 : " + setting("NOTE_SERVICE_MAIN_TEL"));
    Label4 = label("Label4", 32, 200, "<資訊源提供>");
    Label9 = label("Label9", 126, 200, setting("NOTE_SERVICE_INFO_SRC"));
    Label2 = label("Label2", 32, 232, "<資料來源>");
    Label10 = label("Label10", 54, 248, "台灣證券交易所 http://www.twse.com.tw");
    Label11 = label("Label11", 54, 264, "中華民國櫃檯買賣中心 http://www.tpex.org.tw");
    Label12 = label("Label12", 54, 280, "台灣期貨交易所 http://www.taifex.com.tw");
    btnClose = new TButton(this);
    btnClose->setName("btnClose");
    btnClose->setParent(this);
    btnClose->setCaption("確定");
    btnClose->SetBounds(160, 320, 57, 25);
    btnClose->OnClick = [this](TObject*) { Close(); };
}

// Overlays the captions line by line, each line being key=value. Lines without an equals sign and
// unknown keys are skipped, and if a key comes twice the last one stays.
void TfrmNote::show_Data() {
    const std::string text = read_file_text("ini/note.ini");
    SplitListPtr lines = split_to_list(text, "\r\n");
    if (!lines) return;
    // The service number is kept per firm: with the code A1 only the key NOTE_TEL_A1 sets Label3.
    const std::string service_key = "NOTE_TEL_" + trim_blanks(setting("NOTE_FIRM_CODE"));
    for (const std::string& line : *lines) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = trim_blanks(line.substr(0, eq));
        // Split at the first equals sign, so the value itself may contain more of them.
        const std::string value = trim_blanks(line.substr(eq + 1));
        // An empty value keeps the caption made from the settings instead of blanking it.
        if (value.empty()) continue;
        // The value replaces the whole caption, the leading words set by the constructor included.
        // Without a firm code service_key is just the bare prefix, and the last test keeps such a
        // key from matching.
        TLabel* target = key == "NOTE_EMAIL"                                ? Label8
                         : key == "NOTE_TEL"                                ? Label14
                         : key == "NOTE_ADDR"                               ? Label13
                         : key == "NOTE_INFO_SRC"                           ? Label9
                         : key == service_key && service_key != "NOTE_TEL_" ? Label3
                                                                            : nullptr;
        if (target) target->setCaption(value);
    }
}

void TfrmNote::FormClose(TObject* Sender, TCloseAction& Action) {
    // Frees the window instead of hiding it, so a pointer to it must not be used after closing.
    // Set before the base call, which receives this choice.
    Action = caFree;
    LumoraForm::FormClose(Sender, Action);
}
