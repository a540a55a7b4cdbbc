#pragma once
// The certificate utility: binds the CA signing control, selects the
// logged-in customer's certificate, signs texts with a holder's
// certificate, turns the control's codes into messages, and keeps the
// certificate status that the status query fetches and the evaluation
// reads. Every result is read by name through get_value. GUI thread only.
//
// Settings: DEBUG_CERT, SIGN_OU, CERT_FOLDER (the folder of the customers'
// PKCS#12 files; "cert" under the base folder when empty), CA_IP, BRANCHID,
// QUERY_CERT_ALL, LOGIN_IDNO, Ticket.
#include <ace/Singleton.h>
#include <ace/Thread_Mutex.h>

#include <string>

#include "core/NameValue.h"

class TCGCAPI;

class CertUtil {
public:
    CertUtil();
    ~CertUtil();
    CertUtil(const CertUtil&) = delete;
    CertUtil& operator=(const CertUtil&) = delete;

    // Binds the control (the caller keeps it) and selects the certificate of
    // the identity number, without a box.
    void init_cgcapi(TCGCAPI* control, const std::string& id);
    void select_cert(bool show);
    // Signs text with the certificate of holder (the bound identity when
    // empty): 0 on success, the control's code, -1 without a control.
    int sign_data(const std::string& text, bool show, const std::string& holder = "");
    static std::string get_err_msg(int code);

    // UTF-16 of a text and back (our texts are UTF-8).
    static std::u16string toWideString(const std::string& text);
    static std::string toAnsiString(const std::u16string& text);

    std::string get_value(const std::string& name) const;
    void set_value(const std::string& name, const std::string& value);

    // The status query of the registered identity numbers; the number of
    // entries that got an answer.
    int queryCert();
    // Turns the stored replies into actions and messages; the number of
    // entries evaluated. today is "yyyy/mm/dd" (the local date when empty).
    int chk_cert_status(const std::string& today = "");

    // The subject filter of an identity number.
    std::string subject_for(const std::string& id) const;

private:
    void log(const std::string& text, bool with_ms = false);

    NameValue store;
    std::string cert_id = "-1";
    std::string cert_req, cert_msg, msg_head, sd, ed, st, et, cert_data, cert_action;
    int log_fd = -1;
    int ssn_cnt = 0;
    TCGCAPI* cgCAPI = nullptr;
    std::string subject;
};

typedef ACE_Singleton<CertUtil, ACE_Thread_Mutex> MyCertUtil;
