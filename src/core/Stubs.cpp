// Placeholders until each part lands.
#include "core/AESCrypt.h"
#include "core/Helpers.h"
#include "core/IUtil.h"
#include "core/RefreshThread.h"
#include "core/SelfStock.h"
#include "core/StringUtil.h"
#include "core/WINURL.h"

#include <ace/Message_Block.h>

SplitListPtr split_to_list(const std::string&, const std::string&) { return nullptr; }
void free_split_list(SplitListPtr& list) { list.reset(); }
std::string replace_text_big5(const std::string& t, const std::string&, const std::string&, int) { return t; }
bool is_int_text(const std::string&) { return false; }
bool is_digit_text(const std::string&) { return false; }
bool is_num_text(const std::string&) { return false; }
int32_t to_int_trim(const std::string&) { return 0; }
int32_t to_int(const char*) { return 0; }
int32_t to_int(const std::string&) { return 0; }
double to_float_trim(const std::string&) { return 0; }
double to_float(const char*) { return 0; }
double to_float(const std::string&) { return 0; }
std::string read_file_text(const std::string&) { return {}; }
void write_file_text(const std::string&, const std::string&, int) {}
std::string fo_code_to_month(const std::string&) { return {}; }
std::string month_to_fo_code(const std::string&, const std::string&) { return {}; }
std::string fo_call_put(const std::string&) { return {}; }
std::string thousands_sep(const std::string& t) { return t; }
std::string get_tag_text(const std::string&, const std::string&) { return {}; }
std::string trim_blanks(const std::string& t) { return t; }
std::string cut_big5_width(const std::string& t, std::size_t) { return t; }

namespace StringUtil {
bool get_token_comma(const ACE_CString&, int, ACE_CString&) { return false; }
bool get_token_semicolon(const ACE_CString&, int, ACE_CString&) { return false; }
bool get_token_crlf(const ACE_CString&, int, ACE_CString&) { return false; }
bool get_token_dot(const ACE_CString&, int, ACE_CString&) { return false; }
size_t get_tag_value(const ACE_CString&, const char*, ACE_CString&, size_t) { return 0; }
size_t get_tag_value(const std::string&, const std::string&, std::string&, size_t) { return 0; }
} // namespace StringUtil
ACE_CString& trim_right(ACE_CString& t) { return t; }
ACE_CString& trim_left_char(ACE_CString& t, char) { return t; }
ACE_CString& trim_text(ACE_CString& t) { return t; }
ACE_Message_Block* text_to_message_block(const ACE_CString&, unsigned long) { return nullptr; }
ACE_CString hhmmss_to_text(int) { return ""; }
ACE_CString& nul_to_blank(ACE_CString& t) { return t; }
ACE_CString replace_all_text(const ACE_CString& t, const ACE_CString&, const ACE_CString&) { return t; }
ACE_CString sql_quote(const ACE_CString& t) { return t; }
ACE_CString sql_quote_float(double) { return ""; }
ACE_CString sql_quote_int(int) { return ""; }
void random_digits(int, ACE_CString&) {}
bool in_strict_order(int a, int b, int c) { return a < b && b < c; }
ACE_CString ansi_to_utf8(const ACE_CString& t) { return t; }

WINURL::WINURL() {}
WINURL::~WINURL() {}
std::string WINURL::send_get(const std::string&, const std::string&) { return {}; }
std::string WINURL::send_post(const std::string&, const std::string&, const std::string&) { return {}; }
bool WINURL::download(const char*, const char*, const ProgressFn&) { return false; }
bool WINURL::unzip(const char*, std::size_t, std::string&) { return false; }
std::string WINURL::md5_hex(const std::string&) { return {}; }
std::string WINURL::url_encode(const std::string& t) { return t; }
std::string WINURL::encode64(const std::string& t) { return t; }
std::string WINURL::decode64(const std::string& t) { return t; }
int WINURL::replace_all(ACE_CString&, const ACE_CString&, const ACE_CString&) { return 0; }
std::string WINURL::mask_log_text(const std::string& t) { return t; }
std::string WINURL::choose_host(const std::string&, bool& d) const { d = false; return {}; }
MD5_CTX::MD5_CTX() : impl(nullptr) {}
MD5_CTX::~MD5_CTX() {}
void MD5_CTX::init() {}
void MD5_CTX::update(const unsigned char*, std::size_t) {}
void MD5_CTX::final(unsigned char digest[16]) { for (int i = 0; i < 16; ++i) digest[i] = 0; }

const char* const AESCrypt::default_iv_text = "";
const char* const AESCrypt::default_key_text = "";
std::string AESCrypt::encrypt(const std::string&, const std::string&, const std::string&) { return {}; }
std::string AESCrypt::decrypt(const std::string&, const std::string&, const std::string&) { return {}; }
bool AESCrypt::random_bytes(unsigned char*, std::size_t) { return false; }
std::string AESCrypt::base64_encode(const std::string&) { return {}; }
std::string AESCrypt::base64_decode(const std::string&) { return {}; }
bool AESCrypt::startup_self_test() { return false; }

SelfStock::SelfStock() {}
SelfStock::~SelfStock() {}
NameValue* SelfStock::find_group(const std::string&) { return nullptr; }
std::string SelfStock::get_list(const std::string&) { return {}; }
std::string SelfStock::add_stock(const std::string&, const std::string&) { return {}; }
bool SelfStock::erase_stock(const std::string&, const std::string&) { return false; }
void SelfStock::set_list(std::unique_ptr<SelfGroupList>, const std::string&) {}
void SelfStock::set_self_from_str(const std::string&, const std::string&) {}
std::string SelfStock::self_stock_to_file() { return {}; }
std::string SelfStock::new_group_id() { return {}; }
void SelfStock::set_combo_by_name(TComboBox*) {}
std::vector<std::string> SelfStock::group_names() const { return {}; }
void SelfStock::Notify(const std::string&, const std::string&) {}
void SelfStock::reg_board(IFormBase*) {}
void SelfStock::unreg_board(IFormBase*) {}

void IUtil::focus_select_all(TControl*) {}
bool IUtil::select_combo_text(TComboBox*, const std::string&) { return false; }

RefreshThread::RefreshThread(ACE_Thread_Mutex* m, ICellColorGrid* g, bool) : grid_mutex(m), grid(g) {}
RefreshThread::~RefreshThread() {}
void RefreshThread::detach() { grid = nullptr; grid_mutex = nullptr; }
void RefreshThread::reset_grey_cells() {}
void RefreshThread::Start() {}
void RefreshThread::Terminate() { terminated = true; }
void RefreshThread::WaitFor() {}
void RefreshThread::Execute() {}
