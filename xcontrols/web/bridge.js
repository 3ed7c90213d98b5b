// The page script interface: window.external, also reachable as the global
// "quor". Injected at document creation into the main frame only, before the
// page's own scripts run. Every use reaches the program synchronously through
// window.prompt with this page's private marker; the program answers "" for
// nothing (undefined) or "s" followed by the text.
//
// The marker lives only in this closure: it never passes through anything the
// page can replace later (the prompt function is bound now), so page scripts
// and frames cannot read it.
(function () {
    'use strict';
    const ask = window.prompt.bind(window);
    const stringify = JSON.stringify;
    const marker = '@MARKER@';
    const methods = @METHODS@;

    // The program knows which documents it loaded; others get no bridge.
    if (ask(marker, stringify({c: 'hello'})) !== '1') return;

    // The program's receivers expect every value as text.
    const toText = function (v) {
        if (typeof v === 'string') return v;
        if (v === null || v === undefined) return '';
        try { return String(v); } catch (e) { return ''; }
    };
    const answer = function (r) {
        return (typeof r === 'string' && r.length > 0) ? r.substring(1) : undefined;
    };

    const target = Object.create(null);
    for (let i = 0; i < methods.length; ++i) {
        const name = methods[i];
        const method = function () {
            const args = [];
            for (let k = 0; k < arguments.length; ++k) args.push(toText(arguments[k]));
            return answer(ask(marker, stringify({c: 'call', n: name, a: args})));
        };
        Object.defineProperty(target, name, {value: method, configurable: true});
    }

    // Any other name is a text property kept by the program: the page reads
    // what the owner set or the page wrote, and a method name stays a method.
    const external = new Proxy(target, {
        get: function (t, name) {
            if (typeof name !== 'string') return undefined;
            if (name in t) return t[name];
            return answer(ask(marker, stringify({c: 'get', n: name})));
        },
        set: function (t, name, value) {
            if (typeof name === 'string' && !(name in t))
                ask(marker, stringify({c: 'put', n: name, a: [toText(value)]}));
            return true;
        },
        deleteProperty: function () { return true; }
    });
    Object.defineProperty(window, 'external', {value: external, configurable: true, enumerable: true});
    Object.defineProperty(window, 'quor', {value: external, writable: true, configurable: true});
})();
