#include "engines/chromium/authentication.h"

#include <set>

#include "platform/net/credentials.h"
#include "platform/system/win32.h"

namespace engines::chromium {
namespace {

std::string Text(const Json& object, const char* key) {
  auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

void Answer(DevToolsClient& client, const Event& event, const std::string& request_id,
            const std::optional<net::Credential>& credential) {
  Json response = {{"response", credential ? "ProvideCredentials" : "CancelAuth"}};
  if (credential) {
    client.Withhold(credential->password);
    response["username"] = credential->user;
    response["password"] = credential->password;
  }
  client.Post("Fetch.continueWithAuth",
              {{"requestId", request_id}, {"authChallengeResponse", std::move(response)}},
              event.session_id);
}

}  // namespace

void PostAuthenticationSetUp(DevToolsClient& client, const std::string& session) {
  // Without credentials only documents pause (a page or frame asked for credentials then shows
  // the server's answer, as a browser whose user cancels the question); with them, everything.
  Json pattern = {{"urlPattern", "*"}};
  if (!net::AnyCredentials()) pattern["resourceType"] = "Document";
  client.Post("Fetch.enable",
              {{"handleAuthRequests", true}, {"patterns", Json::array({std::move(pattern)})}},
              session);
}

void OnFetchEvent(DevToolsClient& client, const Event& event) {
  const std::string request_id = Text(event.params, "requestId");
  if (event.method == "Fetch.requestPaused") {
    client.Post("Fetch.continueRequest", {{"requestId", request_id}}, event.session_id);
    return;
  }
  if (event.method != "Fetch.authRequired") return;
  const Json& challenge = event.params["authChallenge"];
  // Credentials the server refused once are not offered again for the same request: it then
  // shows the server's answer instead of asking for ever.
  static std::set<std::string> answered;
  if (answered.size() > 4096) answered.clear();
  const bool again = !answered.insert(event.session_id + " " + request_id).second;
  std::optional<net::Credential> credential;
  if (Text(challenge, "source") == "Proxy") {
    credential = net::ProxyCredentials();
  } else if (std::optional<web::url::Url> origin = web::url::ParseUrl(Text(challenge, "origin"))) {
    credential = net::CredentialsFor(*origin);
  }
  if (again) credential.reset();
  if (!credential)
    OutputDebugStringA(("Larkspur: chromium: no credentials for the challenge of " +
                        Text(challenge, "origin") + "\n")
                           .c_str());
  Answer(client, event, request_id, credential);
}

}  // namespace engines::chromium
