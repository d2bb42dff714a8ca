onmessage = (event) => postMessage(event.data + ' answered');
