/*
 * Holds plain data that turns into JSON text and back: each record lists its fields, and
 * QEL_MESSAGE_IO declares the ToJson and FromJson pair that converts them, so renaming a field
 * changes the wire format. Login and registration are answered by AuthResponse, whose ticket is
 * the value that later requests, such as logout, carry in AuthTicket. Small records nest into
 * larger ones, from Address and Response up to Details and AuthResponse, with std::optional
 * marking parts that a reply may leave out.
 */
#pragma once
// Records of the access token, the account requests and their replies.
// Field names are the JSON member names exactly; requests list their fields in wire order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/messages/ApiTypes.h"

namespace Obrin::QELWorld {

// ---- access token -------------------------------------------------------------------------

struct AccessTokenRequest {
    std::string grant_type;  // always "client_credentials"
    std::string client_id;
    std::string client_secret;
    QEL_MESSAGE_IO(AccessTokenRequest);
};

// A lenient read keeps expires_in at 0 and the texts empty when a member is missing, null or of
// the wrong type, so a successful FromJson alone does not prove that a token arrived.
struct AccessTokenResponse {
    std::string token_type;
    int32_t expires_in = 0;
    std::string access_token;
    QEL_MESSAGE_IO(AccessTokenResponse);
};

// ---- account requests ---------------------------------------------------------------------

struct LoginRequest {
    std::string Em;
    std::string Password;
    QEL_MESSAGE_IO(LoginRequest);
};

// Em and ConfirmEmail travel as separate fields; the record does not compare them, so two
// different addresses would be written as they stand.
struct MiniRegRequest {
    std::string FirstName;
    std::string LastName;
    std::string Em;
    std::string ConfirmEmail;
    std::string Password;
    QEL_MESSAGE_IO(MiniRegRequest);
};

// Carries a ticket in place of the address and password of MiniRegRequest, so it can be filled
// only after a reply has supplied one.
struct MiniRegPatchRequest {
    std::string FirstName;
    std::string LastName;
    std::string AuthTicket;
    QEL_MESSAGE_IO(MiniRegPatchRequest);
};

struct FullRegRequest {
    std::string AuthTicket;
    std::string Title;  // "Mr.", "Ms." or "Mrs."
    std::string FirstName;
    std::string LastName;
    std::string AddressLine1;
    std::string AddressLine2;
    // The order differs from DateOfBirth in MemberDetailResponse, so a date copied from there must
    // be rearranged: 4 July 1980 is "1980-07-04" there and "07/04/1980" here.
    std::string DOB;  // "MM/dd/yyyy"
    std::string City;
    std::string State;  // two-letter state code
    std::string ZipCode;
    // The same joined form that MemberDetailStatusResponse::GetSubCodes returns: the codes "A" and
    // "B" become "A,B".
    std::string SubscriptionCodes;  // opt-in codes joined by ","
    QEL_MESSAGE_IO(FullRegRequest);
};

struct LogoutRequest {
    std::string AuthTicket;
    QEL_MESSAGE_IO(LogoutRequest);
};

struct ForgotPasswordRequest {
    std::string Em;
    std::string ResetUrl;
    QEL_MESSAGE_IO(ForgotPasswordRequest);
};

struct MandatePasswordRequest {
    std::string Em;
    std::string Url;
    QEL_MESSAGE_IO(MandatePasswordRequest);
};

struct StartEmailVerifyRequest {
    std::string RefCode;
    std::string Url;
    QEL_MESSAGE_IO(StartEmailVerifyRequest);
};

struct GetDetailsRequest {
    std::string Emh;
    std::string Gmt;
    QEL_MESSAGE_IO(GetDetailsRequest);
};

// ---- member records -----------------------------------------------------------------------

struct MemberDetailResponse {
    std::string OnlineAccountToken;
    std::string GlobalMemberToken;
    int32_t StreamNumber = 0;
    int32_t SubscriberRandomIdA = 0;
    int32_t SubscriberRandomIdB = 0;
    std::string Title;
    std::string FirstName;
    std::string LastName;
    std::string GuestName;
    int32_t AddressId = 0;
    std::string AddressLine1;
    std::string AddressLine2;
    std::string City;
    std::string State;
    // Kept as text because a number would lose a leading zero: "02134" would come back as 2134.
    std::string ZipCode;
    std::string Zip2;
    std::string Zip4;
    std::string CarrierRoute;
    std::string CountryCode;
    std::string Email;
    std::string EmailHash;
    std::string DateOfBirth;  // "yyyy-MM-dd"
    std::string ScreenName;
    std::string FirstEverRegDate;
    std::string AddressStatusCode;
    std::string NameStatusCode;
    std::string EmailStatusCode;
    // Under a lenient read a flag that the reply leaves out stays false, so false means either
    // "no" or "not told".
    bool IsNameAddressIncomplete = false;
    bool IsTestAccount = false;
    bool IsPasswordPresent = false;
    std::string MatchCode;
    int32_t CustId = 0;
    int32_t OnlineFileStatusCode = 0;
    std::string RegLevel;  // "MiniReg", "MiniRegPlus" or "FullReg"
    QEL_MESSAGE_IO(MemberDetailResponse);
};

struct RegistrationStatusResponse {
    bool IsNewUser = false;
    // Without a readable date this stays at the earliest date-time; test it with IsEarliest()
    // before showing or comparing it.
    DateTime DateCreated;
    bool IsEverRegistered = false;
    std::string CblCode;
    QEL_MESSAGE_IO(RegistrationStatusResponse);
};

struct SubscriptionStatusResponse {
    std::string SubscriptionCode;
    bool IsEverSubscribed = false;
    bool IsMailable = false;
    int32_t CurrentEmailOptInStatusCode = 0;
    QEL_MESSAGE_IO(SubscriptionStatusResponse);
};

// Each optional part tells "absent" from "present but empty": a list the reply left out has no
// value, while [] gives a list of size 0. Check for a value before using one.
struct MemberDetailStatusResponse {
    // The type is written with its namespace because the member has the same name. Unqualified,
    // that name would mean the type at the start of the class and the member after this line,
    // which C++ does not allow. The same holds for the members below that share their type's name.
    std::optional<QELWorld::MemberDetailResponse> MemberDetailResponse;
    std::optional<std::vector<RegistrationStatusResponse>> RegistrationStatusResponses;
    std::optional<std::vector<SubscriptionStatusResponse>> SubscriptionStatusResponses;
    // Empty after a read whatever the reply held, so reading a record and writing it again does
    // not carry the received value over.
    RawJson Preferences;  // any

    // The SubscriptionCode of every entry joined with "," ("" for none).
    static std::string GetSubCodes(const std::optional<std::vector<SubscriptionStatusResponse>>& pResponses);
    QEL_MESSAGE_IO(MemberDetailStatusResponse);
};

// ---- validation ---------------------------------------------------------------------------

struct StatusResponse {
    int32_t Code = 0;
    std::string Message;
    QEL_MESSAGE_IO(StatusResponse);
};

struct Response {
    int32_t FieldCode = 0;
    int32_t Code = 0;
    std::string Message;
    QEL_MESSAGE_IO(Response);
};

// FailureFieldCodes[i] belongs to Responses[i], so sorting or filtering one list means doing the
// same to the other. Either may be absent, so check both for a value and compare their sizes
// before indexing them together.
struct ValidationResponse {
    std::optional<QELWorld::StatusResponse> StatusResponse;
    std::optional<std::vector<Response>> Responses;
    std::optional<std::vector<int32_t>> FailureFieldCodes;  // paired by position with Responses
    QEL_MESSAGE_IO(ValidationResponse);
};

struct Address {
    std::string AddressLine1;
    std::string AddressLine2;
    std::string AddressComment;
    std::string City;
    std::string State;
    std::string ZipCode;
    std::string Zip2;
    std::string Zip4;
    std::string CarrierRoute;
    QEL_MESSAGE_IO(Address);
};

struct AddressSuggestion {
    std::optional<QELWorld::Address> Address;
    // "{0}\n{1}, {2}\n{3}" (line 1, city, state, zip) without a second line, otherwise
    // "{0}\n{1}\n{2}, {3}\n{4}"; "" without an address.
    std::string ToString() const;
    QEL_MESSAGE_IO(AddressSuggestion);
};

// IsValid starts false, so a reply that omits it counts as not valid. The three checks share one
// record type and are told apart only by the member they arrive in.
struct ValidationResponses {
    bool IsValid = false;
    bool IsSkip = false;
    std::optional<ValidationResponse> FieldOrDatabaseValidationResponse;
    std::optional<ValidationResponse> AddressValidationResponse;
    std::optional<ValidationResponse> EmailValidationResponse;
    std::optional<std::vector<AddressSuggestion>> AddressSuggestions;
    std::optional<std::vector<std::string>> EmailSuggestions;
    QEL_MESSAGE_IO(ValidationResponses);
};

struct Details {
    std::optional<QELWorld::MemberDetailStatusResponse> MemberDetailStatusResponse;
    std::optional<QELWorld::ValidationResponses> ValidationResponses;
    QEL_MESSAGE_IO(Details);
};

// Reply of login and registration.
struct AuthResponse {
    // A missing or null ticket also reads as empty in Lenient mode, so testing for empty covers a
    // refusal and an incomplete reply alike.
    std::string AuthTicket;  // empty when the server refused
    std::optional<QELWorld::Details> Details;
    QEL_MESSAGE_IO(AuthResponse);
};

// ---- other account replies ----------------------------------------------------------------

struct ForgotPasswordResponse {
    std::string status;
    QEL_MESSAGE_IO(ForgotPasswordResponse);
};

struct MandatePasswordResponse {
    std::string status;
    QEL_MESSAGE_IO(MandatePasswordResponse);
};

struct StartEmailVerifyResponse {
    std::string status;
    QEL_MESSAGE_IO(StartEmailVerifyResponse);
};

// Has no fields, so a lenient FromJson comes down to whether the text is a JSON object.
struct LogoutResponse {
    QEL_MESSAGE_IO(LogoutResponse);
};

// ---- failure bodies -----------------------------------------------------------------------

struct PstResponse {
    // Optional because presence and content are asked separately: with PSTIP present but "" and
    // PSTSUP absent, IsEmpty() is false although GetValue() gives "". With PSTIP "" and PSTSUP
    // "x", GetValue() gives "x".
    std::optional<std::string> PSTSUP;  // verification reference of a sign-up
    std::optional<std::string> PSTIP;   // verification reference of a sign-in

    // PSTIP when it is not empty, PSTSUP otherwise ("" when absent).
    std::string GetValue() const;
    // True when neither member is present.
    bool IsEmpty() const { return !PSTSUP.has_value() && !PSTIP.has_value(); }
    QEL_MESSAGE_IO(PstResponse);
};

// With code 404, title "Not found" and detail "No such page", ToString gives "Not found: No such
// page (404)".
struct ErrorResponse {
    int32_t code = 0;
    std::string title;
    std::string detail;
    // "{title}: {detail} ({code})".
    std::string ToString() const;
    QEL_MESSAGE_IO(ErrorResponse);
};

}  // namespace Obrin::QELWorld
