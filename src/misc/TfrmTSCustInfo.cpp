/*
 * Queries one account's profile from the web service and shows it in 26 numbered labels, with
 * personal values masked. The constructor lays the labels out from a table and fills the account
 * list. A query stores the raw reply in cust_data_, then runs the same handler as a change of
 * account, which unwraps the reply and has fill() pick the matching line. Choosing another account
 * therefore searches the stored reply again and sends no request. The field number in a reply
 * line, the label number and the masking rule share one numbering, so they must change together.
 */
#include "misc/TfrmTSCustInfo.h"

#include "account/AccInfo.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/WINURL.h"
#include "platform/Big5.h"
#include "platform/SysUtils.h"
#include "trade/OrderInterface.h"

namespace {

std::string setting(const char* key) { return MyGVar::instance()->get(key); }

// Length of a UTF-8 character from its lead byte, e.g. 0xE5 gives 3. It must be given the first
// byte of a character: a continuation byte would be counted as 2.
std::size_t utf8_char_bytes(unsigned char c) { return c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2; }

// The characters of text from the one that starts at Big5 byte position
// `from` (0-based) on; a character that straddles the position is dropped.
std::string from_big5_position(const std::string& text, std::size_t from) {
    // Two counters run side by side: width in Big5 bytes, at in UTF-8 bytes. With two double-byte
    // characters and from = 3, width goes 2, 4, so the second character is skipped whole.
    std::size_t width = 0, at = 0;
    while (at < text.size() && width < from) {
        const std::size_t bytes = utf8_char_bytes(static_cast<unsigned char>(text[at]));
        width += platform::big5_width(text.substr(at, bytes));
        at += bytes;
    }
    // A text cut off inside its last character can push at past the end, where substr would throw;
    // hence the min.
    return text.substr(std::min(at, text.size()));
}

// One line of the form: a caption and value label on the left and, unless right is null, a second
// pair. The table has to name each number from 1 to 26 once, because fill() uses all 26 labels
// without a null check.
struct Row {
    const char* left;
    int left_value;
    const char* right;
    int right_value;
};
// Value label numbers by row; 0: no pair on that side.
const Row kRows[] = {{"分公司代號", 1, "分公司名稱", 26},  {"姓         名", 2, "身分證號", 3},
                     {"行動電話", 4, "營業員姓名", 23},    {"通訊電話", 5, "營業員電話", 24},
                     {"email", 6, "營業員email", 25},      {"通訊地址", 7, nullptr, 0},
                     {"電子戶狀態", 8, "電子同意書", 9},   {"單日電子交易額度", 10, "可用電子額度", 11},
                     {"申購交易", 12, "權證交易", 13},     {"興櫃交易", 14, nullptr, 0},
                     {"信用戶狀態", 15, "當沖交易", 16},   {"開戶日期", 17, "註銷日期", 18},
                     {"融資上限", 19, "可用融資額度", 20}, {"融券上限", 21, "可用融券額度", 22}};

}  // namespace

namespace misc {

// Keeps the two ends and replaces the middle. From 10 Big5 bytes on, positions 4 to 7 are hidden:
// "0912345678" becomes "0912XXXX78". Shorter values hide positions 3 to 5: "123456789" becomes
// "123XXX789". An empty value stays empty, without any X.
std::string mask_id_or_phone(const std::string& value) {
    const std::size_t width = platform::big5_width(value);
    if (width == 0) return value;
    if (width >= 10) return platform::big5_cut(value, 4) + "XXXX" + from_big5_position(value, 8);
    return platform::big5_cut(value, 3) + "XXX" + from_big5_position(value, 6);
}

// Masks the name and drops the domain's first label, putting "XXX" in its place. The name
// "johnson" is 7 wide, so half is 3 and positions 0, 2 and 4 are kept: "jXhXsX". A text without
// "@" is returned unchanged.
std::string mask_email(const std::string& value) {
    const std::size_t at_sign = value.find('@');
    if (at_sign == std::string::npos) return value;
    const std::string name = value.substr(0, at_sign);
    std::string domain = value.substr(at_sign + 1);
    // The 1st, 3rd, 5th ... byte of the name, each followed by "X"; a
    // position inside a double-byte character keeps no half of it.
    std::string masked;
    const std::size_t half = platform::big5_width(name) / 2;
    std::size_t position = 0, at = 0;
    for (std::size_t j = 0; j < half; ++j) {
        const std::size_t wanted = 2 * j;
        while (at < name.size() && position < wanted) {
            const std::size_t bytes = utf8_char_bytes(static_cast<unsigned char>(name[at]));
            position += platform::big5_width(name.substr(at, bytes));
            at += bytes;
        }
        // After a single-byte character followed by a double-byte one, position jumps from 1 to 3
        // and misses the wanted 2; that round adds only the "X".
        if (at < name.size() && position == wanted)
            masked += name.substr(at, utf8_char_bytes(static_cast<unsigned char>(name[at])));
        masked += "X";
    }
    const std::size_t dot = domain.find('.');
    if (dot != std::string::npos) domain = domain.substr(dot + 1);
    return masked + "@XXX." + domain;
}

// The marks are tried in list order, not by their place in the text. As 區 comes before 市, an
// address with both is cut after the district and keeps city and district: "台北市中正區" and then the
// X's.
std::string mask_address(const std::string& value) {
    for (const char* mark : {"鄉", "鎮", "區", "市"}) {
        const std::size_t at = value.find(mark);
        if (at != std::string::npos) return value.substr(0, at + std::string(mark).size()) + "XXXXXXX";
    }
    return value;
}

// Chooses the mask by label number: 3 to 5 are the identity number and the two telephones, 6 the
// e-mail, 7 the address. Renumbering the layout table without changing this would show those
// values unmasked.
std::string masked_profile_value(int n, const std::string& value) {
    if (n >= 3 && n <= 5) return mask_id_or_phone(value);
    if (n == 6) return mask_email(value);
    if (n == 7) return mask_address(value);
    return value;
}

}  // namespace misc

TfrmTSCustInfo::TfrmTSCustInfo(TComponent* owner, TPanel* host, bool flag) : LumoraForm(owner, host, flag) {
    setName("frmTSCustInfo");
    setCaption("客戶基本資料");
    setBorderStyle(bsSingle);
    setBorderIcons(TBorderIcons() << biSystemMenu);
    setClientWidth(600);
    setClientHeight(470);
    setColor(clBlack);

    Panel1 = new TPanel(this);
    Panel1->setName("Panel1");
    Panel1->setParent(this);
    Panel1->setAlign(alTop);
    Panel1->setHeight(36);
    Panel1->setColor(clBlack);
    Panel1->setBevelOuter(bvNone);
    auto* account_caption = new TLabel(this);
    account_caption->setParent(Panel1);
    account_caption->setCaption("帳號");
    account_caption->Font()->Color = clWhite;
    account_caption->SetBounds(10, 10, 40, 18);
    cbxacc_mix = new TComboBox(this);
    cbxacc_mix->setName("cbxacc_mix");
    cbxacc_mix->setParent(Panel1);
    cbxacc_mix->setStyle(csDropDownList);
    cbxacc_mix->SetBounds(50, 6, 200, 24);
    cbxacc_mix->OnChange = [this](TObject* s) { cbxacc_mixChange(s); };
    btnQry = new TButton(this);
    btnQry->setName("btnQry");
    btnQry->setParent(Panel1);
    btnQry->setCaption("查詢");
    btnQry->SetBounds(260, 5, 70, 26);
    btnQry->OnClick = [this](TObject* s) { btnQryClick(s); };
    btnExit = new TButton(this);
    btnExit->setName("btnExit");
    btnExit->setParent(Panel1);
    btnExit->setCaption("離開");
    btnExit->SetBounds(336, 5, 70, 26);
    btnExit->OnClick = [this](TObject*) { Close(); };

    Panel2 = new TPanel(this);
    Panel2->setName("Panel2");
    Panel2->setParent(this);
    Panel2->setAlign(alClient);
    Panel2->setColor(clBlack);
    Panel2->setBevelOuter(bvNone);
    StatusBar1 = new TStatusBar(this);
    StatusBar1->setName("StatusBar1");
    StatusBar1->setParent(Panel2);
    StatusBar1->setSimplePanel(true);
    StatusBar1->setAlign(alBottom);

    auto caption = [this](const char* text, int left, int top) {
        auto* l = new TLabel(this);
        l->setParent(Panel2);
        l->setAutoSize(false);
        l->setAlignment(taRightJustify);
        l->setCaption(text);
        l->Font()->Color = clWhite;
        l->SetBounds(left, top, 110, 22);
        l->setLayout(tlCenter);
    };
    // Makes value label n and stores it at index n - 1. The two e-mail labels and the address are
    // left-aligned, which fill() later reads back to decide on padding.
    auto value = [this](int n, int left, int top, int width) {
        auto* l = new TLabel(this);
        l->setName("lblVal" + std::to_string(n));
        l->setParent(Panel2);
        l->setAutoSize(false);
        l->setTransparent(false);
        l->setColor(clBtnShadow);
        l->Font()->Color = clWhite;
        l->setAlignment(n == 6 || n == 7 || n == 25 ? taLeftJustify : taCenter);
        l->setLayout(tlCenter);
        l->setCaption("");
        l->SetBounds(left, top, width, 22);
        lblVal[n - 1] = l;
    };
    int top = 10;
    for (const Row& row : kRows) {
        caption(row.left, 0, top);
        // A row without a right pair gets a value 470 wide, ending at 115 + 470 = 585, the same
        // edge as the right column's 410 + 175.
        value(row.left_value, 115, top, row.right ? 170 : 470);
        if (row.right) {
            caption(row.right, 295, top);
            value(row.right_value, 410, top, 175);
        }
        top += 28;
    }
    FormCreate();
}

// Preselects the first account, if there is one, and starts with no reply; the query itself waits
// for show_Data() or the button.
void TfrmTSCustInfo::FormCreate() {
    MyAccInfo::instance()->set_combo(cbxacc_mix, "acc_mix", 9);
    if (cbxacc_mix->Items()->Count() > 0) cbxacc_mix->setItemIndex(0);
    has_data_ = false;
    cust_data_.clear();
}

void TfrmTSCustInfo::show_Data() {
    has_data_ = false;
    cust_data_.clear();
    btnQryClick(this);
}

void TfrmTSCustInfo::btnQryClick(TObject*) {
    if (cbxacc_mix->Items()->Count() == 0) {
        StatusBar1->setSimpleText("無帳號資料 !");
        return;
    }
    const std::string acc = cbxacc_mix->Text();
    // The request carries one branch and one account, so the entry for all accounts cannot be
    // queried.
    if (acc == "全部") {
        StatusBar1->setSimpleText("帳號選擇不能是[全部] !");
        return;
    }
    std::string root = setting("WEB_ROOT");
    if (root.empty()) root = "VozOzar";
    const std::string uuid = MyOrderInterface::instance()->get_uuid();
    const std::string ticket = setting("Ticket");
    // The hash covers uuid, time text and ticket in this order. The uuid and ticket also travel as
    // fields of the body, the time text does not.
    const std::string tcode = WINURL::md5_hex(uuid + MyDiffDT::instance()->format_time(2) + ticket);
    const std::string branch = acc.substr(0, 4);
    // Takes six characters from position 5 and the one at position 12, skipping position 11:
    // "1234-567890-1" gives branch "1234" and account "5678901". The length test keeps substr in
    // range; a shorter text gives an empty account.
    const std::string account = acc.size() >= 13 ? acc.substr(5, 6) + acc.substr(12, 1) : std::string();
    // Values travel percent-encoded, so that none can add a field.
    const auto enc = [](const std::string& v) { return WINURL::url_encode(v); };
    const std::string body = "=svcType=AP&method=get_customerform&branchid=" + enc(branch) + "&acctno=" + enc(account) +
                             "&tcode=" + enc(tcode) + "&uuid=" + enc(uuid) + "&ticket=" + enc(ticket);
    StatusBar1->setSimpleText("查詢中 ..");
    // Both buttons are off during the request and on again before the reply is tested, so the
    // early return for an empty reply leaves them usable.
    btnQry->setEnabled(false);
    btnExit->setEnabled(false);
    cust_data_.clear();
    cust_data_ = MyWINURL::instance()->send_post("/" + root + "/Query/qryTableX.aspx", body, "");
    btnQry->setEnabled(true);
    btnExit->setEnabled(true);
    // An unreachable service must not leave "查詢中 .." standing for ever.
    if (trim_blanks(cust_data_).empty()) {
        StatusBar1->setSimpleText("查詢失敗, 查詢時間 : " + FormatDateTime("hh:nn:ss", Now()));
        return;
    }
    // Displays the new reply through the handler for a changed account, which reads the account
    // from the list again.
    cbxacc_mixChange(this);
}

// Works on the stored reply alone: with none yet, or with all accounts chosen, labels and status
// stay as they are.
void TfrmTSCustInfo::cbxacc_mixChange(TObject*) {
    const std::string acc = cbxacc_mix->Text();
    if (cust_data_.empty() || acc == "全部") return;
    const std::string branch = acc.substr(0, std::min<std::size_t>(4, acc.size()));
    const std::string account = acc.size() >= 13 ? acc.substr(5, 6) + acc.substr(12, 1) : std::string();
    // Unwraps the reply in place. A text without the closing tag is used as it stands, so later
    // changes of account can work on the unwrapped text.
    if (cust_data_.find("</l>") != std::string::npos) cust_data_ = trim_blanks(get_tag_text(cust_data_, "<l>"));
    fill(branch, account);
}

// Finds the account's line in the comma-separated reply and writes its fields to the labels. An
// empty branch or account returns before anything is touched, including has_data_ and the status
// bar.
void TfrmTSCustInfo::fill(const std::string& branch, const std::string& account) {
    if (branch.empty() || account.empty()) return;
    has_data_ = false;
    if (cust_data_.find("無資料") == std::string::npos) {
        SplitListPtr lines = split_to_list(cust_data_, "\r\n");
        for (const std::string& line : lines ? *lines : SplitList()) {
            SplitListPtr fields = split_to_list(line, ",");
            // The exact length of 21 keeps the substr calls on the key in range and passes over
            // lines that do not start with such a key.
            if (!fields || (*fields)[0].size() != 21) continue;
            const std::string& key = (*fields)[0];
            // In the key the branch stands at 11 to 14, the account's six characters at 15 to 20
            // and its last one before both, at 10. It is moved to the end here to match "5678901"
            // as built from the list.
            if (key.substr(11, 4) != branch || key.substr(15, 6) + key.substr(10, 1) != account) continue;
            // Field 0 is the key, so field n belongs to label n. Labels beyond the end of a short
            // line are emptied, so they keep nothing of the previous account.
            for (int n = 1; n <= 26; ++n) {
                TLabel* label = lblVal[n - 1];
                if (n >= static_cast<int>(fields->size())) {
                    label->setCaption("");
                    continue;
                }
                const std::string shown = misc::masked_profile_value(n, trim_blanks((*fields)[n]));
                // Two blanks keep the text off the label's edge; centred labels need none. Masking
                // comes before the padding, so the blanks do not count in its positions.
                label->setCaption(label->Alignment() == taLeftJustify    ? "  " + shown
                                  : label->Alignment() == taRightJustify ? shown + "  "
                                                                         : shown);
                has_data_ = true;
            }
        }
    }
    StatusBar1->setSimpleText(std::string(has_data_ ? "查詢成功, 查詢時間 : " : "查無資料, 查詢時間 : ") +
                              FormatDateTime("hh:nn:ss", Now()));
}

void TfrmTSCustInfo::FormClose(TObject* Sender, TCloseAction& Action) {
    Action = caFree;
    LumoraForm::FormClose(Sender, Action);
}
