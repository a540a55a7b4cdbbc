// The certificate utility object: its log, the control binding, selection,
// signing, the code messages and the named values.
#include "trade/CertUtil.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <QString>
#include <cctype>
#include <map>

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/WINURL.h"
#include "platform/CGCAPI.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "trade/OrderInterface.h"

namespace {

const char* const kDefaultUnit = "Vantoria Security Co.Ltd";

// Built on the first call and shared by later ones. 0 has an entry too, because sign_data stores a
// message for success as well as for failure; codes in the gaps are handled by get_err_msg.
const std::map<int, const char*>& error_messages() {
    static const std::map<int, const char*> table = {
            {0, "成功!"},
            {5001, "一般錯誤"},
            {5002, "配置記憶體發生錯誤"},
            {5003, "FS_RTN_BUFFER_TOO_SMALL"},
            {5004, "FS_RTN_FUNCTION_UNSUPPORT"},
            {5005, "錯誤的參數"},
            {5006, "FS_RTN_INVALID_HANDLE"},
            {5008, "Base64編碼錯誤"},
            {5010, "無法在MS CryptoAPI Database中找到指定憑證"},
            {5011, "憑證已過期"},
            {5012, "憑證尚未合法 無法使用"},
            {5013, "憑證可能過期或無法使用"},
            {5014, "憑證主旨錯誤"},
            {5015, "無法找到憑證發行者"},
            {5016, "不合法的憑證簽章"},
            {5017, "憑證用途(加解密，簽驗章)不合適"},
            {5020, "憑證已撤銷"},
            {5021, "憑證已撤銷(金鑰洩露)"},
            {5022, "憑證已撤銷(CA compromised)"},
            {5023, "憑證已撤銷(聯盟已變更)"},
            {5024, "憑證已撤銷(已取代)"},
            {5025, "憑證已撤銷(已停止)"},
            {5026, "憑證保留或暫禁"},
            {5028, "憑證已被CRL撤銷"},
            {5030, "CRL已過期"},
            {5031, "不合法的CRL"},
            {5032, "無法找到CRL"},
            {5034, "CRL簽章值錯誤"},
            {5035, "Digest錯誤"},
            {5036, "不合法的簽章"},
            {5037, "內容錯誤"},
            {5040, "憑證格式錯誤"},
            {5041, "CRL格式錯誤"},
            {5042, "錯誤的PKCS7格式"},
            {5043, "Key的格式錯誤"},
            {5044, "不合法的PKCS10格式"},
            {5045, "不合適的格式"},
            {5046, "不合法的P12格式"},
            {5050, "FS_RTN_OBJ_NOT_FOUND"},
            {5051, "FS_RTN_PKCS7_NO_CONTENT"},
            {5052, "FS_RTN_PKCS7_NO_CERTIFICATE"},
            {5053, "FS_RTN_PKCS7_NO_SIGNERINFO"},
            {5060, "錯誤的憑證或金鑰"},
            {5061, "簽章失敗"},
            {5062, "驗章失敗"},
            {5063, "加密失敗"},
            {5064, "解密失敗"},
            {5065, "產生金鑰失敗"},
            {5066, "刪除憑證失敗"},
            {5070, "使用者按下(取消)按鈕"},
            {5071, "密碼錯誤"},
            {5080, "無法剖析XML文件"},
            {5081, "無法在XML中,找到指定的標籤名稱"},
            {5201, "開啟store失敗"},
            {5202, "憑證鏈不存在"},
            {5203, "無法開啟CSP"},
            {5204, "找不到關聯的私密金鑰"},
            {5205, "關聯的私密金鑰已被標記成(不能匯出)"},
            {5206, "Store存取被拒"},
            {5901, "Unicode錯誤"},
            {5902, "File Not Found"},
            {5903, "Path Not Found"},
            {5904, "Network path was not found"},
            {5905, "Unknown logon user name or bad password"},
            {5906, "Access Denied, no right"},
    };
    return table;
}

std::string upper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // the bytes of UTF-8 text above 0x7F give where char is signed.
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string unit_name() {
    std::string ou = MyGVar::instance()->get("SIGN_OU");
    return ou.empty() ? kDefaultUnit : ou;
}

// The selection's text "CN=<identity number>, 序號 …" as the log may hold
// it: the common name (the holder's identity number, whatever its form)
// shortened to its first and last character, as every identity number in
// the logs, and anything else the logs mask.
std::string masked_selection(const std::string& text) {
    std::string out = text;
    // Walks through each CN= in the text. The search resumes just behind the marker it handled, a
    // position the replacement leaves in place because it only changes what follows. "CN=ABCDE, x"
    // becomes "CN=A***E, x".
    for (std::size_t at = out.find("CN="); at != std::string::npos; at = out.find("CN=", at + 3)) {
        const std::size_t from = at + 3;
        std::size_t to = out.find_first_of(",\n", from);
        if (to == std::string::npos) to = out.size();
        if (to == from) continue;
        const std::string name = out.substr(from, to - from);
        // One or two characters would be given away whole by the first-and-last form, so they
        // become plain stars: "AB" gives "***", "ABC" gives "A***C".
        const std::string shown = name.size() > 2 ? name.substr(0, 1) + "***" + name.substr(name.size() - 1) : "***";
        out.replace(from, to - from, shown);
    }
    return WINURL::mask_log_text(out);
}

void info_box(const std::string& text, const std::string& caption) {
    MessageBox(nullptr, text, caption, MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
}

}  // namespace

// Opens the log only when DEBUG_CERT is Y, in either case; otherwise log_fd stays -1 and log
// returns at once. The setting is read at construction, so switching it later does not open a log.
CertUtil::CertUtil() {
    if (upper(MyGVar::instance()->get("DEBUG_CERT")) != "Y") return;
    std::string folder = platform::base_folder() + "/log";
    ForceDirectories(folder);
    std::string path = folder + "/" + MyDiffDT::instance()->format_time(2) + "_cert_util.log";
    // Identity numbers pass through here (masked): the owner's only.
    log_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (log_fd < 0) return;
    std::string first = "\n" + FormatDateTime("hh:nn:ss", Now()) +
                        " ========= begin ============= " + FormatDateTime("yyyy/mm/dd", Now()) + "\n";
    if (::write(log_fd, first.data(), first.size()) < 0) {}
}

CertUtil::~CertUtil() {
    if (log_fd >= 0) ::close(log_fd);
}

void CertUtil::log(const std::string& text, bool with_ms) {
    if (log_fd < 0) return;
    std::string line = FormatDateTime("hh:nn:ss", Now());
    if (with_ms) {
        timeval tv{};
        ::gettimeofday(&tv, nullptr);
        line += "." + std::to_string(tv.tv_usec / 1000);
    }
    line += text + "\n";
    // The outcome of the write is ignored: a full disk loses log lines but does not stop a
    // selection or a signature.
    if (::write(log_fd, line.data(), line.size()) < 0) {}
}

// Three parts joined by newlines: id X with SIGN_OU set to Y gives "CN=X", "OU=Y" and "C=TW". The
// id goes in as it comes, without trimming or checks.
std::string CertUtil::subject_for(const std::string& id) const { return "CN=" + id + "\nOU=" + unit_name() + "\nC=TW"; }

// A null control unbinds the former one and ends here; select_cert then only logs and sign_data
// returns -1. The pointer is not owned, so the control must live as long as it stays bound.
void CertUtil::init_cgcapi(TCGCAPI* control, const std::string& id) {
    if (!MyGVar::instance()->get("SIGN_OU").empty()) log(" SIGN_OU= " + MyGVar::instance()->get("SIGN_OU"));
    cgCAPI = control;
    if (!cgCAPI) return;
    // A folder already set on the control wins over CERT_FOLDER.
    if (cgCAPI->CertFolder().empty()) {
        std::string folder = MyGVar::instance()->get("CERT_FOLDER");
        cgCAPI->setCertFolder(folder.empty() ? platform::base_folder() + "/cert" : folder);
    }
    cgCAPI->SetCodePage(950);
    // Must come before select_cert, which filters by this member; sign_data falls back on it too
    // when no holder is given.
    subject = subject_for(id);
    select_cert(false);
}

// Success sets cert_selected on the order sender, which is what lets OrderInterface::set_list send
// orders while CA_IP is set. The code, not the returned text, decides between success and failure.
void CertUtil::select_cert(bool show) {
    if (!cgCAPI) {
        log(" CAPISelectCert .... cgCAPI is null");
        return;
    }
    std::string text = cgCAPI->CAPISelectCert(subject, 524290, 128);
    int code = cgCAPI->GetErrorCode();
    std::string msg;
    if (code != 0) {
        msg = get_err_msg(code);
        log(" CAPISelectCert, (NOT USE DLL)");
    } else {
        msg = text;
        MyOrderInterface::instance()->cert_selected = true;
        log(" CAPISelectCert, (USE DLL)");
    }
    if (show) info_box(msg, "CAPISelectCert");
    // The box shows the user the full text, the log only the masked form.
    log(" CAPISelectCert, msg = " + masked_selection(msg));
}

// Besides the returned code it leaves the signature in store and the message in cert_msg, both
// read through get_value. A holder's subject is built for this call alone, so the bound identity
// stays as it was.
int CertUtil::sign_data(const std::string& text, bool show, const std::string& holder) {
    if (!cgCAPI) {
        log(" CAPISign .... cgCAPI is null", true);
        return -1;
    }
    log(" CAPISign .... st, data=  *** ", true);
    // Cleared before signing, so that after a failure get_value("signature") cannot return the
    // signature of an earlier text.
    store.set("signature", "");
    std::string signature = cgCAPI->CAPISign(text, "950", holder.empty() ? subject : subject_for(holder), "", "", "",
                                             524310, 65538, 128);
    int code = cgCAPI->GetErrorCode();
    cert_msg = get_err_msg(code);
    if (code == 0) store.set("signature", signature);
    if (show) info_box(cert_msg, "CAPISign");
    log(" CAPISign, code= " + std::to_string(code) + ", msg= " + cert_msg, true);
    return code;
}

// A code outside the table still gives a text that carries the number: 5007 yields "未知錯誤, 代碼=
// 5007".
std::string CertUtil::get_err_msg(int code) {
    auto found = error_messages().find(code);
    if (found != error_messages().end()) return found->second;
    return "未知錯誤, 代碼= " + std::to_string(code);
}

// The length is passed along, so a zero byte inside the text does not end it. A character beyond
// U+FFFF comes out as two units, so the result's size is not a character count.
std::u16string CertUtil::toWideString(const std::string& text) {
    if (text.empty()) return {};
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdU16String();
}

// Despite the name the result is UTF-8, since that is what toStdString produces.
std::string CertUtil::toAnsiString(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

// The fields are matched before the store, so a store entry under one of these names would not be
// returned. Values without a field, such as signature, come from the last line.
std::string CertUtil::get_value(const std::string& name) const {
    if (name == "cert_req") return cert_req;
    if (name == "cert_msg") return cert_msg;
    if (name == "cert_id") return cert_id;
    if (name == "cert_action") return cert_action;
    if (name == "cert_data") return cert_data;
    if (name == "sd") return sd;
    if (name == "st") return st;
    if (name == "ed") return ed;
    if (name == "et") return et;
    if (name == "ssn_cnt") return std::to_string(ssn_cnt);
    return store.get(name);
}

void CertUtil::set_value(const std::string& name, const std::string& value) {
    if (name == "cert_req")
        cert_req = value;
    else if (name == "cert_msg")
        cert_msg = value;
    else if (name == "cert_id")
        cert_id = value;
    else if (name == "cert_action")
        cert_action = value;
    else if (name == "cert_data")
        cert_data = value;
    else if (name == "sd")
        sd = value;
    else if (name == "ed")
        ed = value;
    else if (name == "ssn_id" && !value.empty() && store.get(value).empty()) {
        // Registers an identity number once, in both directions: the first one, X, gives X -> "0"
        // and "0_ssn_id" -> X, the second gets 1. The index as text is not empty even for 0, so a
        // repeated number is recognised and skipped.
        store.set(value, std::to_string(ssn_cnt));
        store.set(std::to_string(ssn_cnt) + "_ssn_id", value);
        ++ssn_cnt;
    }
}
