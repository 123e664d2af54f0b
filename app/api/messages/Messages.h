#pragma once
// All wire records, the endpoints and the address settings.
#include "app/api/messages/AccountMessages.h"
#include "app/api/messages/ApiConstants.h"
#include "app/api/messages/ApiTypes.h"
#include "app/api/messages/Endpoints.h"
#include "app/api/messages/GameMessages.h"
#include "app/api/messages/PromoMessages.h"
