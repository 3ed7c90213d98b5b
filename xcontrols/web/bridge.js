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

    // Names the engine and common scripts look up on any object to learn what
    // it is: awaiting it or resolving a promise with it (then), JSON.stringify
    // (toJSON), conversion to a primitive, inspection, the members of an
    // ordinary object. As properties they would each become an empty child
    // at the owner and, being text, break those uses; they are no properties.
    // The lookup uses the "in" operator only, which a page cannot replace.
    const probes = Object.create(null);
    ['then', 'toJSON', 'toString', 'toLocaleString', 'valueOf', 'constructor', 'inspect',
        'hasOwnProperty', 'isPrototypeOf', 'propertyIsEnumerable', '__proto__',
        '__defineGetter__', '__defineSetter__', '__lookupGetter__', '__lookupSetter__']
        .forEach(function (name) { probes[name] = true; });

    // Any other name is a text property kept by the program: the page reads
    // what the owner set or the page wrote, and a method name stays a method.
    // A symbol or a probe name reads as undefined, and writing it changes
    // nothing, as writing a method name does.
    const external = new Proxy(target, {
        get: function (t, name) {
            if (typeof name !== 'string') return undefined;
            if (name in t) return t[name];
            if (name in probes) return undefined;
            return answer(ask(marker, stringify({c: 'get', n: name})));
        },
        set: function (t, name, value) {
            if (typeof name === 'string' && !(name in t) && !(name in probes))
                ask(marker, stringify({c: 'put', n: name, a: [toText(value)]}));
            return true;
        },
        deleteProperty: function () { return true; }
    });
    Object.defineProperty(window, 'external', {value: external, configurable: true, enumerable: true});
    Object.defineProperty(window, 'quor', {value: external, writable: true, configurable: true});
})();
