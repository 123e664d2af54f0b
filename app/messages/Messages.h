#pragma once
// All wire records, the endpoints and the address settings.
#include "app/messages/AccountMessages.h"
#include "app/messages/ApiConstants.h"
#include "app/messages/ApiTypes.h"
#include "app/messages/Endpoints.h"
#include "app/messages/GameMessages.h"
#include "app/messages/PromoMessages.h"
