#pragma once
// The message entry of every content form. Stores and services of the lower
// folders keep plain pointers to registered forms (never owned) and reach
// them only through Update_Form; the forms framework's LumoraForm
// implements it.
class NameValue;

class IFormBase {
public:
    virtual ~IFormBase() = default;
    // The message is the sender's and valid only during the call; the sender
    // may refill it for the next form. "data_type" tells the kind.
    virtual void Update_Form(NameValue* msg) = 0;
};
